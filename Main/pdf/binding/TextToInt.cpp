/*
 * Reads the leading decimal number of a text, clamping instead of overflowing.
 */
#include "pdf/binding/TextToInt.h"

#include <limits>

int TextToInt(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Digits accumulate into a long long capped at INT_MAX + 1, a magnitude only a negative int
    // can hold. "-2147483648" gives INT_MIN and "99999999999" gives INT_MAX.
    constexpr long long limit = 1LL + std::numeric_limits<int>::max();
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > limit)
            value = limit;
    }
    if (negative)
        return value >= limit ? std::numeric_limits<int>::min() : int(-value);
    return value >= limit ? std::numeric_limits<int>::max() : int(value);
}
