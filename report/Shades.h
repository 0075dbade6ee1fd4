#pragma once

#include <QString> // for QString

#include <array>
#include <vector>

// The finds (or years) each shade of a legend stands for, both ends counted.
struct ShadeRange
{
    int shade;
    qint64 from;
    qint64 to;
};

// Shades 1 to 4 of the calendars' days (0 for none) by the quartiles of the non-zero values, so that one
// day of hundreds of finds does not leave every other day in the palest shade.
class Shades
{
public:
    explicit Shades(std::vector<qint64> values);
    int of(qint64 value) const;
    // The shades that some value takes, with the values they cover.
    std::vector<ShadeRange> ranges() const;

private:
    std::array<qint64, 3> m_limits{};
    qint64 m_max = 0;
};

// A range of counts as the page writes it: "11–20", or "7" when both ends are one.
QString rangeText(qint64 from, qint64 to);

// The legend of a shaded table or grid: each shade in use with the values it stands for, after `unit` and
// the text `none` for the empty shade.
QString shadeLegend(const QString &unit, const QString &none, const std::vector<ShadeRange> &ranges);

// A scale of steps: shade k (1 to 4) from the k-th count on. Unlike the quartiles, a step is a count the
// legend names, so that 573 and 676 finds do not look far apart because some month lies between them.
using FixedScale = std::array<qint64, 4>;
int fixedShade(qint64 n, const FixedScale &from);
// Its legend after `unit` and the empty shade's "0": "1–9", "10–99", ..., and "ab 1.000", or "1.000–1.234"
// up to `top` when it is given; a shade from beyond `top` is left out.
QString fixedLegend(const QString &unit, const FixedScale &from, qint64 top = 0);

// The linear scale up to `max` of the D/T grid and of the months: four steps of equal width, rounded up to
// two significant digits ("1–170", "171–340", ...), so that 573 and 676 finds lie in one shade or in two
// next to each other, and a busy finder's hundreds are not all in the darkest shade as on steps of fixed
// counts.
FixedScale linearScale(qint64 max);
