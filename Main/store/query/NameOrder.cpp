#include "store/query/NameOrder.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kUnits = 0x10000;

bool IsHan(char16_t unit)
{
    return (unit >= 0x3400 && unit <= 0x4DBF) || (unit >= 0x4E00 && unit <= 0x9FFF) ||
           (unit >= 0xF900 && unit <= 0xFAFF);
}

// One weight per UTF-16 unit: the unit itself with ASCII capitals folded to small letters, and
// the Han characters after everything else, in their pinyin order.
std::vector<quint32> MakeWeights()
{
    std::vector<quint32> weights(kUnits);
    std::iota(weights.begin(), weights.end(), 0u);
    for (char16_t unit = u'A'; unit <= u'Z'; ++unit)
        weights[unit] = unit + (u'a' - u'A');
    std::vector<char16_t> han;
    for (int unit = 0; unit < kUnits; ++unit) {
        if (IsHan(char16_t(unit)))
            han.push_back(char16_t(unit));
    }
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    // 阿 (a) before 波 (bo), where the code points say otherwise: the collation knows pinyin.
    if (collator.compare(QStringLiteral("阿"), QStringLiteral("波")) < 0) {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(han.size());
        for (char16_t unit : han)
            keys.push_back(collator.sortKey(QString(QChar(unit))));
        std::vector<size_t> order(han.size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
        std::vector<char16_t> sorted;
        sorted.reserve(han.size());
        for (size_t index : order)
            sorted.push_back(han[index]);
        han.swap(sorted);
    }
    for (size_t rank = 0; rank < han.size(); ++rank)
        weights[han[rank]] = quint32(kUnits + rank);
    return weights;
}

const std::vector<quint32>& Weights()
{
    static const std::vector<quint32> weights = MakeWeights();
    return weights;
}

// The weights made dense and kept from zero, so that four of them fit a 64-bit key with 0 for the
// end of a name: there are no more distinct weights than units.
std::vector<quint16> MakeRanks()
{
    const std::vector<quint32>& weights = Weights();
    std::vector<quint32> distinct = weights;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::vector<quint16> ranks(kUnits);
    for (int unit = 0; unit < kUnits; ++unit)
        ranks[size_t(unit)] =
            quint16(1 + (std::lower_bound(distinct.begin(), distinct.end(), weights[size_t(unit)]) -
                         distinct.begin()));
    return ranks;
}

const std::vector<quint16>& Ranks()
{
    static const std::vector<quint16> ranks = MakeRanks();
    return ranks;
}

// The UTF-16 units of a UTF-8 text, one at a time; a byte that starts no sequence is a unit of
// its own.
class Utf8Units
{
public:
    Utf8Units(const char* text, qsizetype size)
        : m_at(reinterpret_cast<const uchar*>(text)), m_end(m_at + size)
    {}
    bool next(char16_t& unit)
    {
        if (m_low) {
            unit = m_low;
            m_low = 0;
            return true;
        }
        if (m_at == m_end)
            return false;
        const uchar lead = *m_at++;
        int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        char32_t point = more == 3 ? lead & 0x07 : more == 2 ? lead & 0x0F : more == 1 ? lead & 0x1F : lead;
        for (; more > 0 && m_at != m_end && (*m_at & 0xC0) == 0x80; --more)
            point = (point << 6) | (*m_at++ & 0x3F);
        if (point >= 0x10000) {
            point -= 0x10000;
            m_low = char16_t(0xDC00 + (point & 0x3FF));
            unit = char16_t(0xD800 + (point >> 10));
        } else {
            unit = char16_t(point);
        }
        return true;
    }

private:
    const uchar* m_at;
    const uchar* m_end;
    char16_t m_low = 0;
};

// Compares two sequences of units as compare() does: by weight, then by length, then by unit.
template <typename Units> int CompareUnits(Units a, Units b)
{
    const std::vector<quint32>& weights = Weights();
    Units firstA = a;
    Units firstB = b;
    char16_t left = 0;
    char16_t right = 0;
    for (;;) {
        const bool moreA = a.next(left);
        const bool moreB = b.next(right);
        if (!moreA || !moreB) {
            if (moreA != moreB)
                return moreA ? 1 : -1;
            break;
        }
        if (weights[left] != weights[right])
            return weights[left] < weights[right] ? -1 : 1;
    }
    // Texts that differ only in the case of their letters: capitals first, so that the order is total.
    while (firstA.next(left) && firstB.next(right)) {
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

class Utf16Units
{
public:
    explicit Utf16Units(QStringView text) : m_text(text) {}
    bool next(char16_t& unit)
    {
        if (m_at == m_text.size())
            return false;
        unit = m_text[m_at++].unicode();
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

// The units of UTF-16le bytes, read one by one: SQLite's texts need not be aligned.
class Utf16leUnits
{
public:
    Utf16leUnits(const void* bytes, qsizetype size)
        : m_at(static_cast<const uchar*>(bytes)), m_end(m_at + size / 2 * 2)
    {}
    bool next(char16_t& unit)
    {
        if (m_at == m_end)
            return false;
        unit = char16_t(m_at[0] | (m_at[1] << 8));
        m_at += 2;
        return true;
    }

private:
    const uchar* m_at;
    const uchar* m_end;
};

// Puts rows (an id and where its units are) in the order of compare(), equal names by id. A row
// carries the key it is sorted by, so that a group's rows are read without a look-up elsewhere.
template <typename Row> void SortRows(const char16_t* units, Row* rows, size_t count)
{
    const quint16* ranks = Ranks().data();
    // The weights of four units from position at on; 0 past the end.
    const auto chunk = [&](const Row& row, size_t at) {
        quint64 key = 0;
        for (size_t i = at; i < at + 4; ++i)
            key = key << 16 | (i < row.size ? ranks[units[row.start + i]] : 0u);
        return key;
    };
    // Equal weights all through: by the units (a capital first), then by id.
    const auto tieLess = [&](const Row& left, const Row& right) {
        const int order = std::char_traits<char16_t>::compare(units + left.start, units + right.start,
                                                              std::min(left.size, right.size));
        return order != 0 ? order < 0 : left.id < right.id;
    };
    // The whole comparison from position at on, for small groups.
    const auto fullLess = [&](size_t at) {
        return [&, at](const Row& left, const Row& right) {
            for (size_t i = at;; ++i) {
                if (i == left.size || i == right.size) {
                    if (left.size != right.size)
                        return left.size < right.size;
                    return tieLess(left, right);
                }
                const quint16 l = ranks[units[left.start + i]];
                const quint16 r = ranks[units[right.start + i]];
                if (l != r)
                    return l < r;
            }
        };
    };
    // Sorts a group whose names agree in their first depth * 4 weights. By key alone in place:
    // a second buffer as large as the rows, for a radix sort, costs more in fresh memory than the
    // comparisons it saves.
    const auto sortGroup = [&](auto& self, Row* begin, Row* end, size_t depth) -> void {
        constexpr ptrdiff_t kSmall = 24;
        if (end - begin < 2)
            return;
        const size_t at = depth * 4;
        if (end - begin <= kSmall)
            return std::sort(begin, end, fullLess(at));
        bool same = true;
        for (Row* row = begin; row != end; ++row) {
            row->key = chunk(*row, at);
            same = same && row->key == begin->key;
        }
        if (!same)
            std::sort(begin, end, [](const Row& a, const Row& b) { return a.key < b.key; });
        for (Row* first = begin; first != end;) {
            Row* last = first + 1;
            while (last != end && last->key == first->key)
                ++last;
            // A name that ended within the four units: the group's weights are equal all through.
            if ((first->key & 0xFFFF) == 0)
                std::sort(first, last, tieLess);
            else
                self(self, first, last, depth + 1);
            first = last;
        }
    };
    sortGroup(sortGroup, rows, rows + count, 0);
}

// The order SortRows gives, between rows of two parts.
template <typename Row>
bool RowLess(const char16_t* leftUnits, const Row& left, const char16_t* rightUnits, const Row& right)
{
    const quint16* ranks = Ranks().data();
    const char16_t* a = leftUnits + left.start;
    const char16_t* b = rightUnits + right.start;
    const quint32 common = std::min(left.size, right.size);
    for (quint32 i = 0; i < common; ++i) {
        if (ranks[a[i]] != ranks[b[i]])
            return ranks[a[i]] < ranks[b[i]];
    }
    if (left.size != right.size)
        return left.size < right.size;
    const int order = std::char_traits<char16_t>::compare(a, b, common);
    return order != 0 ? order < 0 : left.id < right.id;
}

} // namespace

namespace NameOrder {

int compare(QStringView a, QStringView b)
{
    return CompareUnits(Utf16Units(a), Utf16Units(b));
}

int compareUtf8(const char* a, qsizetype aSize, const char* b, qsizetype bSize)
{
    return CompareUnits(Utf8Units(a, aSize), Utf8Units(b, bSize));
}

int compareUtf16le(const void* a, qsizetype aBytes, const void* b, qsizetype bBytes)
{
    return CompareUnits(Utf16leUnits(a, aBytes), Utf16leUnits(b, bBytes));
}

void NameSort::reserve(size_t rows, size_t units)
{
    m_rows.reserve(rows);
    m_units.reserve(units);
}

void NameSort::append(int id, QStringView name)
{
    m_rows.push_back({0, id, quint32(m_units.size()), quint32(name.size())});
    m_units.insert(m_units.end(), name.utf16(), name.utf16() + name.size());
}

std::vector<int> NameSort::sortedIds() const
{
    auto rows = m_rows;
    SortRows(m_units.data(), rows.data(), rows.size());
    std::vector<int> ids;
    ids.reserve(rows.size());
    for (const Row& row : rows)
        ids.push_back(row.id);
    return ids;
}

void NameSort::sort()
{
    SortRows(m_units.data(), m_rows.data(), m_rows.size());
}

NameMerge::NameMerge(const std::vector<NameSort>& parts, size_t pieces) : m_parts(parts)
{
    // Evenly spaced rows of every part, in order, are the cuts between pieces: parts whose names
    // lie apart (files added in the order of their names) still give pieces of about equal size.
    struct Sample
    {
        const NameSort* part;
        size_t row;
    };
    const auto sampleLess = [](const Sample& a, const Sample& b) {
        return RowLess(a.part->m_units.data(), a.part->m_rows[a.row], b.part->m_units.data(),
                       b.part->m_rows[b.row]);
    };
    pieces = std::max<size_t>(pieces, 1);
    const size_t perPart = pieces * 4;
    std::vector<Sample> samples;
    for (const NameSort& part : parts) {
        m_size += part.size();
        for (size_t i = 1; i <= perPart && !part.m_rows.empty(); ++i)
            samples.push_back({&part, (part.size() - 1) * i / (perPart + 1)});
    }
    std::sort(samples.begin(), samples.end(), sampleLess);
    samples.erase(
        std::unique(samples.begin(), samples.end(),
                    [](const Sample& a, const Sample& b) { return a.part == b.part && a.row == b.row; }),
        samples.end());
    m_bounds.assign(1, std::vector<size_t>(parts.size(), 0));
    for (size_t cut = 1; cut < pieces && !samples.empty(); ++cut) {
        const Sample& at = samples[cut * samples.size() / pieces];
        std::vector<size_t> bounds;
        for (const NameSort& part : parts) {
            const auto first = std::lower_bound(
                part.m_rows.begin(), part.m_rows.end(), at, [&](const NameSort::Row& row, const Sample& s) {
                    return RowLess(part.m_units.data(), row, s.part->m_units.data(), s.part->m_rows[s.row]);
                });
            bounds.push_back(size_t(first - part.m_rows.begin()));
        }
        if (bounds != m_bounds.back())
            m_bounds.push_back(std::move(bounds));
    }
    std::vector<size_t> ends;
    for (const NameSort& part : parts)
        ends.push_back(part.size());
    m_bounds.push_back(std::move(ends));
}

void NameMerge::mergePiece(size_t piece, int* ids) const
{
    struct Head
    {
        const NameSort* part;
        size_t at;
        size_t end;
    };
    const auto headLess = [](const Head& a, const Head& b) {
        return RowLess(a.part->m_units.data(), a.part->m_rows[a.at], b.part->m_units.data(),
                       b.part->m_rows[b.at]);
    };
    // The parts' next rows, the least first: a few parts, so kept in order by insertion.
    std::vector<Head> heads;
    size_t out = 0;
    for (size_t part = 0; part < m_parts.size(); ++part) {
        out += m_bounds[piece][part];
        const Head head{&m_parts[part], m_bounds[piece][part], m_bounds[piece + 1][part]};
        if (head.at != head.end)
            heads.insert(std::upper_bound(heads.begin(), heads.end(), head, headLess), head);
    }
    while (!heads.empty()) {
        Head& least = heads.front();
        ids[out++] = least.part->m_rows[least.at].id;
        if (++least.at == least.end) {
            heads.erase(heads.begin());
            continue;
        }
        // The next row goes where it belongs among the others, which mostly is near the front.
        size_t place = 1;
        while (place < heads.size() && headLess(heads[place], least))
            ++place;
        std::rotate(heads.begin(), heads.begin() + 1, heads.begin() + place);
    }
}

QString collated(const QString& term)
{
    return term + QStringLiteral(" collate ") + QLatin1String(kCollation);
}

} // namespace NameOrder
