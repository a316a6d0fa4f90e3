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

QString collated(const QString& term)
{
    return term + QStringLiteral(" collate ") + QLatin1String(kCollation);
}

} // namespace NameOrder
