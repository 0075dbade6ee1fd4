/*
 * Builds the report page's charts as strings of inline SVG: upright bars over a value axis,
 * horizontal bars beside a column of texts, and the slots that sort the finds per day for the
 * first kind. SVG does not lay out text, so both chart functions estimate widths character by
 * character and derive margins and label spacing from them before they write any element. Elements
 * are written in painting order, so later ones lie over earlier ones. Nothing is kept between
 * calls.
 */
#include "Chart.h"

#include "Figures.h"
#include "Markup.h"
#include "analysis/Distribution.h"

#include <QStringList> // for QStringList

#include <algorithm>
#include <cmath>

namespace {

// The step between the axis's numbers: 1, 2 or 5 times a power of ten, chosen so that at most five
// steps reach `max`. For 730, raw is 146 and magnitude 100, so factor 2 gives 200. A `max` of 0
// gives 1, never 0, which the caller needs as it divides by the step and counts up by it.
qint64 niceStep(qint64 max)
{
    const double raw = std::max(1.0, double(max) / 5.0);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * magnitude >= raw)
            return std::max<qint64>(1, std::llround(factor * magnitude));
    }
    // Reached only if rounding in log10 leaves ten magnitudes below raw.
    return std::llround(10 * magnitude);
}

// How wide a chart's text of 14 units is in DejaVu Sans, at most: a point 4.5, a dash 7.1, the widest
// letters ("W" 13.8, "m" 13.6) and the scripts another font sets (a full em) 14, another capital 11, any
// other character a digit's width.
double textWidth(QStringView text)
{
    static const QString kWidest = QStringLiteral("MWmwÆŒæœ");
    double width = 0;
    // Goes by UTF-16 units, so a character outside the basic plane counts as two wide ones; the
    // estimate errs on the wide side.
    for (const QChar c : text) {
        if (c == u'.')
            width += 4.5;
        else if (c == u'–')
            width += 7.1;
        else if (kWidest.contains(c) || c.unicode() >= 0x1100)
            width += 14;
        else if (c.isUpper())
            width += 11;
        else
            width += kDigitWidth;
    }
    return width;
}

} // namespace

QString barChart(const std::vector<Bar> &bars, const QString &name, const QString &xTitle,
                 const QString &yTitle)
{
    constexpr int width = 860, height = 300, right = 12, top = 20, bottom = 66;
    constexpr double plotH = height - top - bottom;
    qint64 max = 0;
    for (const Bar &b : bars)
        max = std::max(max, b.value);
    const qint64 step = niceStep(max);
    // Rounded up to a whole number of steps, so that the last grid line is the plot's top edge:
    // 730 with step 200 gives 800. Without any value it is one step, which keeps y() from dividing
    // by zero.
    const qint64 axisMax = std::max<qint64>(step, (max + step - 1) / step * step);
    // The axis's numbers clear of its rotated title, which reaches to 22 units: "10.000" and more need more
    // than the 70 units that "5.000" does.
    const int left = std::max(70, int(std::ceil(28 + textWidth(numberText(axisMax)))));
    const double plotW = width - left - right;
    // Equals bars.size() when no bar is grouped, so the sums below need no case of their own.
    const size_t firstGrouped =
        size_t(std::find_if(bars.begin(), bars.end(), [](const Bar &b) { return b.grouped; }) - bars.begin());
    // Grouped bars a quarter wider than the single counts' and half a slot apart from them, with the line
    // that parts them between: their labels ("1.001–") need the room, the single counts' do not.
    const bool parted = firstGrouped > 0 && firstGrouped < bars.size();
    const double groupedSlots = parted ? 1.25 : 1, apart = parted ? 0.5 : 0;
    // The width of a single count's slot. Ten single and six grouped bars take 10 + 0.5 + 6 * 1.25
    // = 18 units, so with a left margin of 70 it is 778 / 18, about 43. The lower bound of 1 is
    // for an empty list.
    const double unit = plotW / std::max(1.0, double(firstGrouped) + apart +
                                                  groupedSlots * double(bars.size() - firstGrouped));
    auto slotOf = [&](size_t i) { return i < firstGrouped ? unit : unit * groupedSlots; };
    // The left edge of a slot; after ten single bars the first grouped one starts at 10.5 units.
    auto xOf = [&](size_t i) {
        return left + unit * (i < firstGrouped
                                  ? double(i)
                                  : double(firstGrouped) + apart + groupedSlots * double(i - firstGrouped));
    };
    double valueWidth = 0;
    for (const Bar &b : bars)
        valueWidth = std::max(valueWidth, textWidth(numberText(b.value)));
    // Either all bars get a figure or none does: the widest figure has to fit the narrowest slot
    // with one unit to spare.
    const bool valueLabels = unit >= valueWidth + 1;
    // Labels are thinned evenly until the widest part of any label, its dash counted, fits the
    // slots it may cover. Thirty years have slots of 25.9 units and "2015" needs 43.7 with dash
    // and gap, so every second year is written.
    size_t labelEvery = 1;
    for (size_t i = 0; i < bars.size(); ++i) {
        for (const QString &part : bars[i].label.split(u'–'))
            labelEvery = std::max(labelEvery, size_t(std::ceil((textWidth(part + u'–') + 1) / slotOf(i))));
    }
    // SVG counts y downwards: 0 lies at the plot's lower edge, 234, and axisMax at its upper edge,
    // 20.
    auto y = [&](qint64 v) { return top + plotH - plotH * double(v) / double(axisMax); };

    // The name goes in last, as a later arg() would also replace a place marker that came with the
    // text.
    QString svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" width=\"%1\" "
                       "height=\"%2\" role=\"group\" aria-label=\"%3\">")
            .arg(width)
            .arg(height)
            .arg(esc(name));
    for (qint64 v = 0; v <= axisMax; v += step) {
        const QString yy = QString::number(y(v), 'f', 1);
        svg += QStringLiteral("<line class=\"gl\" x1=\"%1\" x2=\"%2\" y1=\"%3\" y2=\"%3\"/>"
                              "<text x=\"%4\" y=\"%5\" text-anchor=\"end\">%6</text>")
                   .arg(left)
                   .arg(width - right)
                   .arg(yy)
                   .arg(left - 6)
                   .arg(QString::number(y(v) + 5, 'f', 1), numberText(v));
    }
    // In the middle of the half slot left free, and 40 units past the axis, so that it parts both
    // lines of labels too.
    if (parted)
        svg += QStringLiteral("<line class=\"sep\" x1=\"%1\" x2=\"%1\" y1=\"%2\" y2=\"%3\"/>")
                   .arg(QString::number(xOf(firstGrouped) - unit * apart / 2, 'f', 1))
                   .arg(top)
                   .arg(top + plotH + 40);
    for (size_t i = 0; i < bars.size(); ++i) {
        const Bar &b = bars[i];
        const double x = xOf(i), slot = slotOf(i);
        const QString center = QString::number(x + slot / 2, 'f', 1);
        if (b.value > 0) {
            const double barW = std::max(1.0, slot * 0.8);
            // At least two units high: a bar of one day beside one of thousands still shows.
            const double barY = std::min(y(b.value), top + plotH - 2);
            // One arg() call fills all places in a single pass, so a percent sign in the title
            // stays as it is.
            svg +=
                QStringLiteral("<rect class=\"%6\" role=\"img\" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\">"
                               "<title>%5</title></rect>")
                    .arg(QString::number(x + (slot - barW) / 2, 'f', 1), QString::number(barY, 'f', 1),
                         QString::number(barW, 'f', 1), QString::number(top + plotH - barY, 'f', 1),
                         esc(b.title), b.grouped ? QStringLiteral("b g") : QStringLiteral("b"));
            if (valueLabels)
                svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                           .arg(center, QString::number(barY - 5, 'f', 1), numberText(b.value));
        }
        // Comes after the bar is drawn: thinning drops labels, never bars.
        if (i % labelEvery != 0)
            continue;
        // Exactly two parts mean a range, whose first part keeps the dash on the upper line. Any
        // other label stays whole on one line.
        const QStringList parts = b.label.split(u'–');
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                   .arg(center)
                   .arg(top + plotH + 19)
                   .arg(esc(parts.size() == 2 ? parts[0] + u'–' : b.label));
        if (parts.size() == 2)
            svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                       .arg(center)
                       .arg(top + plotH + 36)
                       .arg(esc(parts[1]));
    }
    // Drawn after the bars, so that the axes cover their lower edges.
    svg += QStringLiteral("<line class=\"ax\" x1=\"%1\" x2=\"%2\" y1=\"%3\" y2=\"%3\"/>"
                          "<line class=\"ax\" x1=\"%1\" x2=\"%1\" y1=\"%4\" y2=\"%3\"/>")
               .arg(left)
               .arg(width - right)
               .arg(top + plotH)
               .arg(top);
    svg += QStringLiteral("<text class=\"t\" x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
               .arg(left + plotW / 2)
               .arg(height - 6)
               .arg(esc(xTitle));
    svg +=
        QStringLiteral("<text class=\"t\" transform=\"translate(16 %1) rotate(-90)\" text-anchor=\"middle\">"
                       "%2</text></svg>")
            .arg(top + plotH / 2)
            .arg(esc(yTitle));
    return svg;
}

QString textBars(const std::vector<std::pair<QString, qint64>> &counts, const QString &name,
                 QString (*shownAs)(const QString &text))
{
    if (counts.empty())
        return noneNote();
    constexpr int kRow = 20, kWidth = 420, kMostChars = 40;
    QStringList names;
    // Never narrower than "unbekannt". Only the first 40 characters are measured, so one very long
    // text cannot widen the column without bound.
    double longest = textWidth(u"unbekannt");
    for (const auto &count : counts) {
        names.append(count.first.isEmpty() ? QStringLiteral("unbekannt") : shownAs(count.first));
        longest = std::max(longest, textWidth(QStringView(names.back()).left(kMostChars)));
    }
    const int label = 8 + int(std::ceil(longest));
    // The first entry sets the scale, so `counts` must be sorted with the most first; a larger one
    // further down would run past kWidth. It must be above 0, as it is the divisor below.
    const qint64 most = counts.front().second;
    QString svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" width=\"%1\" "
                       "height=\"%2\" role=\"group\" aria-label=\"%3\">")
            .arg(label + kWidth + 80)
            .arg(int(counts.size()) * kRow)
            .arg(name);
    for (size_t i = 0; i < counts.size(); ++i) {
        const auto &[text, n] = counts[i];
        const QString &whole = names[qsizetype(i)];
        // 39 characters and the ellipsis, so that a cut label keeps to the 40 that were measured.
        const QString shown = whole.size() > kMostChars ? whole.left(kMostChars - 1) + u'…' : whole;
        const QString asWritten = text.isEmpty() || whole == text
                                      ? QString()
                                      : QStringLiteral("<title>%1</title>").arg(isolatedText(text));
        const int y = int(i) * kRow;
        // At least one unit, so that a rare text still shows: with 1200 as the most, 300 gives 105
        // units and 1 would give 0.
        const int w = std::max(1, int(double(n) / double(most) * kWidth));
        // %11 is the eleventh place, not %1 followed by a 1, as Qt reads up to two digits. The
        // single call keeps percent signs in the names from being taken for places.
        svg +=
            QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%11%3</text>"
                           "<rect class=\"b\" role=\"img\" x=\"%4\" y=\"%5\" width=\"%6\" height=\"14\">"
                           "<title>%7: %8</title></rect><text x=\"%9\" y=\"%2\">%10</text>")
                .arg(QString::number(label - 8), QString::number(y + 14), isolatedText(shown),
                     QString::number(label), QString::number(y + 3), QString::number(w), isolatedText(whole),
                     findsText(n), QString::number(label + w + 6), numberText(n), asWritten);
    }
    return svg + QStringLiteral("</svg>");
}

// The slots follow each other without gap or overlap. For 45 they are 1 to 10 singly, 11 to 20 and
// 21 to 50: the last range stays whole though it ends beyond `max`. A `max` of 0 gives no slot.
std::vector<Slot> distributionSlots(qint64 max)
{
    std::vector<Slot> out;
    const qint64 single = max <= 30 ? max : 10;
    for (qint64 n = 1; n <= single; ++n)
        out.push_back({n, n});
    static const qint64 kRangeEnds[] = {20, 50, 100, 500, 1000, kMaxFindsPerDay};
    qint64 from = single + 1;
    for (qint64 end : kRangeEnds) {
        // Ends the loop at once when every count has its own slot, as `from` is then max + 1.
        if (from > max)
            break;
        if (end >= from)
            out.push_back({from, end});
        from = end + 1;
    }
    return out;
}
