/*
 * Consumes blanks, sign and radix prefix in that order, then accumulates digits in an unsigned
 * 64-bit value that is negated and truncated last; 0 is also the failure result, so callers cannot
 * tell bad text from zero.
 */
#include "device_number.h"

#include <cstdint>
#include <limits>

namespace {

constexpr qsizetype longestNumberText = 255;

int digitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

qint32 readDeviceNumber(QByteArrayView text) {
    if (text.size() > longestNumberText)
        return 0;
    const char *p = text.data();
    const char *const end = p + text.size();
    while (p != end && (*p == ' ' || *p == '\t'))
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';

    unsigned radix = 10;
    if (p != end) {
        if (*p == '$' || *p == 'x' || *p == 'X') {
            radix = 16;
            ++p;
        } else if (*p == '0' && end - p >= 2 && (p[1] == 'x' || p[1] == 'X')) {
            radix = 16;
            p += 2;
        } else if (*p == '%') {
            radix = 2;
            ++p;
        } else if (*p == '&') {
            radix = 8;
            ++p;
        }
    }
    while (p != end && *p == '0')
        ++p;

    // Decimal must fit a signed 64-bit value (one more after "-"); other radixes an unsigned one.
    const std::uint64_t limit = radix != 10
                                    ? std::numeric_limits<std::uint64_t>::max()
                                    : std::uint64_t(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    std::uint64_t value = 0;
    for (; p != end && *p != '\0'; ++p) {
        const int digit = digitValue(*p);
        if (digit < 0 || unsigned(digit) >= radix)
            return 0;
        // Tests before multiplying, so the value never wraps: in decimal without a minus,
        // 922337203685477580 may take a final 7 but not an 8.
        if (value > (limit - unsigned(digit)) / radix)
            return 0;
        value = value * radix + unsigned(digit);
    }
    // Negates in unsigned arithmetic, where even 2^63 cannot overflow: "-1" becomes all one bits,
    // whose low half reads as -1.
    if (negative)
        value = ~value + 1;
    return qint32(std::uint32_t(value));
}
