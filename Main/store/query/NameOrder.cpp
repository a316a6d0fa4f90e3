#include "store/query/NameOrder.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>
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

QString collated(const QString& term)
{
    return term + QStringLiteral(" collate ") + QLatin1String(kCollation);
}

} // namespace NameOrder
