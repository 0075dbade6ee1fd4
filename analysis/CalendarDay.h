#pragma once

#include <QtGlobal> // for qint32, qsizetype

#include <array>

// What a real date is, for the finds' dates and the caches' hidden dates alike: a text of the form YYYY-MM-DD
// that names a day of the Gregorian calendar in the years 1000 to 9999. Read over the text's characters,
// bytes or UTF-16 units, and without a QDate: the hidden dates are read one per cache while the file streams.
namespace CalendarDay {

// The Julian day of `text` as QDate counts it, or 0 when the text is no real date.
template <typename Char> constexpr qint32 julianDay(const Char *text, qsizetype size)
{
    if (size != 10 || text[4] != '-' || text[7] != '-')
        return 0;
    const auto number = [text](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + int(text[i] - '0');
        }
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (year < 1000 || month < 1 || month > 12 || day < 1)
        return 0;
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[size_t(month - 1)] + (month == 2 && leap ? 1 : 0))
        return 0;
    const int a = (14 - month) / 12;
    const int y = year + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

static_assert(julianDay("2000-01-01", 10) == 2451545); // as QDate::toJulianDay() gives it
static_assert(julianDay("1000-01-01", 10) == 2086303);
static_assert(julianDay("9999-12-31", 10) == 5373484);
static_assert(julianDay("2100-02-29", 10) == 0 && julianDay("2000-02-29", 10) != 0);
static_assert(julianDay("0999-12-31", 10) == 0 && julianDay("2024-13-01", 10) == 0);

} // namespace CalendarDay
