/*
 * Sorts counts into shades 0 to 4 and writes the legends that explain them. Shades takes its
 * limits from the values themselves: the constructor sets them, of() compares against them and
 * ranges() turns them into spans for shadeLegend(). A FixedScale instead lists the first count of
 * each shade; linearScale() derives one from a maximum, and fixedShade() and fixedLegend() must be
 * given the same scale to agree.
 */
#include "Shades.h"

#include "Figures.h"

#include <algorithm>

Shades::Shades(std::vector<qint64> values)
{
    values.erase(std::remove(values.begin(), values.end(), 0), values.end());
    std::sort(values.begin(), values.end());
    // Each limit is itself one of the values: 1, 2, 3, 4, 100 give 2, 3, 4 and a maximum of 100,
    // so 100 gets shade 4 and 4 still gets shade 3.
    for (size_t k = 0; k < m_limits.size(); ++k)
        m_limits[k] = values.empty() ? 0 : values[(values.size() - 1) * (k + 1) / 4];
    m_max = values.empty() ? 0 : values.back();
}

int Shades::of(qint64 value) const
{
    if (value <= 0)
        return 0;
    int shade = 1;
    for (qint64 limit : m_limits)
        shade += value > limit ? 1 : 0;
    return shade;
}

std::vector<ShadeRange> Shades::ranges() const
{
    std::vector<ShadeRange> out;
    qint64 from = 1;
    for (int shade = 1; shade <= 4; ++shade) {
        const qint64 to = shade < 4 ? m_limits[size_t(shade - 1)] : m_max;
        // Equal limits leave a shade without values: a lone 7 gives only shade 1 with 1–7. Without
        // values nothing is listed.
        if (to >= from)
            out.push_back({shade, from, to});
        from = std::max(from, to + 1);
    }
    return out;
}

QString rangeText(qint64 from, qint64 to)
{
    return from == to ? numberText(from) : numberText(from) + u'–' + numberText(to);
}

QString shadeLegend(const QString &unit, const QString &none, const std::vector<ShadeRange> &ranges)
{
    QString html =
        QStringLiteral("<p class=\"note legend\">%1:<span class=\"sw l0\"></span>%2").arg(unit, none);
    for (const ShadeRange &r : ranges)
        html += QStringLiteral("<span class=\"sw l%1\"></span>%2").arg(r.shade).arg(rangeText(r.from, r.to));
    return html + QStringLiteral("</p>");
}

int fixedShade(qint64 n, const FixedScale &from)
{
    int shade = 0;
    while (shade < 4 && n >= from[size_t(shade)])
        ++shade;
    return shade;
}

FixedScale linearScale(qint64 max)
{
    // A quarter of the maximum, rounded up: 676 gives 169, then unit 10 and step 170, so the
    // shades start at 1, 171, 341 and 511.
    qint64 step = std::max<qint64>(1, (max + 3) / 4), unit = 1;
    while (step / unit >= 100)
        unit *= 10;
    step = (step + unit - 1) / unit * unit;
    return {1, step + 1, 2 * step + 1, 3 * step + 1};
}

QString fixedLegend(const QString &unit, const FixedScale &from, qint64 top)
{
    QString html = QStringLiteral("<p class=\"note legend\">%1:<span class=\"sw l0\"></span>0").arg(unit);
    for (size_t i = 0; i < from.size(); ++i) {
        // With a top of 300 on that scale the legend stops after 171–340: only the fourth range is
        // cut to the top.
        if (top > 0 && from[i] > top)
            break;
        const QString range = i + 1 < from.size() ? rangeText(from[i], from[i + 1] - 1)
                              : top > 0           ? rangeText(from[i], top)
                                                  : QStringLiteral("ab %1").arg(numberText(from[i]));
        html += QStringLiteral("<span class=\"sw l%1\"></span>%2").arg(i + 1).arg(range);
    }
    return html + QStringLiteral("</p>");
}
