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

// A fixed scale: shade k (1 to 4) from the k-th count on, the last open above. The same count takes the same
// shade on every page, so that 573 and 676 finds look alike and not far apart as by quartiles.
using FixedScale = std::array<qint64, 4>;
int fixedShade(qint64 n, const FixedScale &from);
// Its legend: "1–9", "10–49", ..., "ab 250", after `unit` and the empty shade's "0".
QString fixedLegend(const QString &unit, const FixedScale &from);

// The scale of the D/T grid and of the months: a casual finder's months of a few finds apart from a busy
// one's tens, and hundreds alike.
inline constexpr FixedScale kCellShades{1, 10, 50, 250};
