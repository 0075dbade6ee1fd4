#include "CacheFields.h"

#include "CalendarDay.h"
#include "platform/ByteSearch.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace CacheFields {

namespace {

constexpr std::string_view kArchived = "archived=\"True\"";

// A number as Qt reads it. Plain decimals, the way exports write coordinates, are read here: with at most 15
// digits their digits as an integer and the power of ten that divides it are exact doubles, and one division
// rounds as reading the decimal does. Longer plain ones go to the standard library, which rounds them as Qt
// does at a fraction of the cost; every other form, and a plain one that the standard library cannot hold,
// to Qt.
bool toNumber(QByteArrayView text, double &value)
{
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char *p = text.data();
    const char *e = p + text.size();
    const bool negative = p < e && *p == '-';
    const char *q = negative ? p + 1 : p;
    quint64 digitsValue = 0;
    int digitCount = 0;
    int fractionDigits = 0;
    const auto digits = [&](bool fraction) {
        const char *from = q;
        for (; q < e && *q >= '0' && *q <= '9'; ++q) {
            digitsValue = digitsValue * 10 + quint64(*q - '0');
            ++digitCount;
            fractionDigits += fraction ? 1 : 0;
            if (digitCount > 15)
                return false;
        }
        return q > from;
    };
    bool plain = digits(false);
    if (plain && q < e && *q == '.') {
        ++q;
        plain = digits(true);
    }
    if (plain && q == e) {
        value = double(digitsValue) / kPowersOfTen[fractionDigits];
        if (negative)
            value = -value;
        return true;
    }
    // Too many digits for the exact reading, or no plain decimal.
    if (digitCount > 15) {
        q = negative ? p + 1 : p;
        while (q < e && ((*q >= '0' && *q <= '9') || *q == '.'))
            ++q;
        if (q == e) {
            const auto read = std::from_chars(p, e, value);
            if (read.ec == std::errc() && read.ptr == e)
                return true;
        }
    }
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

} // namespace

bool isArchived(QByteArrayView cacheLine)
{
    const char *end = cacheLine.data() + cacheLine.size();
    return TextSearch::findBytes(cacheLine.data(), end, kArchived) != end;
}

qint32 hiddenDay(QByteArrayView text)
{
    if (text.size() < 10)
        return 0;
    const auto *t = static_cast<const char *>(std::memchr(text.data(), 'T', size_t(text.size())));
    const qsizetype date = t ? t - text.data() : text.size();
    return CalendarDay::julianDay(text.data(), date);
}

bool coordinate(QByteArrayView tag, std::string_view pattern, double limit, double &value, size_t &expected)
{
    const std::string_view text(tag.data(), size_t(tag.size()));
    const size_t at =
        text.substr(std::min(expected, text.size())).starts_with(pattern) ? expected : text.find(pattern);
    if (at == std::string_view::npos)
        return false;
    const std::string_view rest = text.substr(at + pattern.size());
    const size_t quote = rest.find('"');
    if (quote == 0 || quote == std::string_view::npos)
        return false;
    expected = at + pattern.size() + quote + 1;
    return toNumber(QByteArrayView(rest.data(), qsizetype(quote)), value) && std::isfinite(value) &&
           std::abs(value) <= limit;
}

qint64 logIdOf(QByteArrayView rest)
{
    const qsizetype quote = rest.indexOf('"');
    if (quote < 0)
        return -1;
    qint64 id = 0;
    qsizetype i = quote + 1;
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
        if (id > (std::numeric_limits<qint64>::max() - 9) / 10)
            return -1;
        id = id * 10 + (rest[i] - '0');
    }
    return i > quote + 1 && i < rest.size() && rest[i] == '"' ? id : -1;
}

} // namespace CacheFields
