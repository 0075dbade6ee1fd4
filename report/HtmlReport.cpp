#include "HtmlReport.h"

#include "CacheSections.h"
#include "Figures.h"
#include "Shades.h"
#include "analysis/Distribution.h"
#include "analysis/Statistics.h"

#include <QRegularExpression> // for QRegularExpression

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// Light colours first; a dark colour scheme swaps the variables only. Shades l0 (none) to l4 (most) serve
// the heat map, the month table and the calendar-day grid alike, with t1 to t4 the text on them. Each shade
// stands 3:1 against l0, and its text 4.5:1 against it, in both schemes (WCAG 2.1 AA for graphics and text):
// so light l1 is already a middle green, which takes black text.
const char16_t kStyle[] = uR"(
:root{color-scheme:light dark;--bg:#fdfdfb;--fg:#1f2328;--muted:#5f6670;--grid:#d8dce0;--bar:#2e7d4f;
--l0:#eceff1;--l1:#3f8f55;--l2:#237a40;--l3:#175a2d;--l4:#0d3f1f;--t1:#000;--t2:#fff;--t3:#fff;--t4:#fff;
--note:#fff4d6;--note-edge:#b7791f}
@media (prefers-color-scheme:dark){:root{--bg:#15181c;--fg:#e4e6e8;--muted:#9aa1a9;--grid:#363b42;
--bar:#55c184;--l0:#242930;--l1:#3f9a5e;--l2:#5cba7a;--l3:#8ad6a0;--l4:#c3efcf;--t1:#0b0d0f;--t2:#0b0d0f;
--t3:#0b0d0f;--t4:#0b0d0f;--note:#2d2616;--note-edge:#d69e2e}}
body{margin:0 auto;max-width:1180px;padding:16px 24px 40px;background:var(--bg);color:var(--fg);
font:15px/1.45 "DejaVu Sans",Verdana,sans-serif}
h1{font-size:26px;margin:8px 0 2px}h1 .id{color:var(--muted);font-size:18px;font-weight:400}
h2{font-size:19px;margin:30px 0 8px;border-bottom:1px solid var(--grid)}
.sub{color:var(--muted);margin:0 0 12px}.note{color:var(--muted);font-size:13px}.nw{white-space:nowrap}
.hinweise{background:var(--note);border-left:4px solid var(--note-edge);padding:4px 14px;margin:12px 0}
.hinweise h2{border:0;margin:6px 0 4px}.hinweise ul{margin:0 0 8px;padding-left:20px}
.scroll{overflow-x:auto;max-width:100%}
table{border-collapse:collapse}th,td{padding:3px 8px;text-align:right}th{font-weight:600}
.facts th{text-align:left;padding-right:24px}.facts td{text-align:left}.facts .n{text-align:right}
.months td,.months th{border:1px solid var(--grid);min-width:44px}
.grid td{width:22px;height:20px;padding:0;border:1px solid var(--grid)}.grid th{font-size:12px;padding:0 3px}
.grid td.x{background:transparent;border-color:transparent}
.l0{background:var(--l0)}.l1{background:var(--l1);color:var(--t1)}.l2{background:var(--l2);color:var(--t2)}
.l3{background:var(--l3);color:var(--t3)}.l4{background:var(--l4);color:var(--t4)}
svg{display:block;max-width:100%;height:auto}.cal svg{margin:0 0 10px}
.ms{columns:4 230px;list-style:none;padding:0;margin:0}.ms li{padding:1px 0 1px 72px;text-indent:-72px;break-inside:avoid}.ms b{display:inline-block;min-width:64px;text-align:right;margin-right:8px}
svg text{fill:var(--fg);font-size:14px}svg .t{font-size:15px}
svg .ax{stroke:var(--muted)}svg .gl{stroke:var(--grid)}svg .b{fill:var(--bar)}
svg .h0{fill:var(--l0)}svg .h1{fill:var(--l1)}svg .h2{fill:var(--l2)}svg .h3{fill:var(--l3)}svg .h4{fill:var(--l4)}
.legend span.sw{display:inline-block;width:12px;height:12px;margin:0 3px 0 10px;vertical-align:middle}
@page{size:A4;margin:15mm}
@media print{body{max-width:none;padding:0}h2{break-after:avoid}section,svg,table{break-inside:avoid}
#zusammenfassung,.facts{break-inside:auto}.facts tr{break-inside:avoid}
.scroll{overflow:visible}.months td,.months th{min-width:0;padding:2px 4px}.grid td{width:17px;height:16px}
.grid th{font-size:11px}}
)";

// A page of some thousand years with finds in each would grow without bound; the calendars of the most
// recent years are the ones worth the space.
constexpr int kMaxCalendarYears = 40;

// Markup characters as references; characters that XML does not allow (C0 controls other than TAB, LF and
// CR, lone surrogates, U+FFFE and U+FFFF) as U+FFFD, so that a name from any file keeps the page well-formed.
QString esc(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            out += text[i];
            out += text[++i];
        } else if (c == u'<') {
            out += QStringLiteral("&lt;");
        } else if (c == u'>') {
            out += QStringLiteral("&gt;");
        } else if (c == u'&') {
            out += QStringLiteral("&amp;");
        } else if (c == u'"') {
            out += QStringLiteral("&quot;");
        } else if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || QChar::isSurrogate(c) ||
                   c >= 0xFFFE) {
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QString num(qint64 value)
{
    return numberText(value);
}

// Dates kept whole where a line breaks: a browser would break "2024-04-02" at its hyphens.
QString noBreakDates(const QString &escaped)
{
    static const QRegularExpression date(QStringLiteral("(\\d{4}-\\d{2}-\\d{2})"));
    return QString(escaped).replace(date, QStringLiteral("<span class=\"nw\">\\1</span>"));
}

qint64 niceStep(qint64 max)
{
    const double raw = std::max(1.0, double(max) / 5.0);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * magnitude >= raw)
            return std::max<qint64>(1, std::llround(factor * magnitude));
    }
    return std::llround(10 * magnitude);
}

// How wide a chart's text of 14 units is in DejaVu Sans: a digit 8.9, a point 4.5, a dash 7.1, and a letter
// at most a digit's width.
double textWidth(const QString &text)
{
    double width = 0;
    for (const QChar c : text)
        width += c == u'.' ? 4.5 : c == u'–' ? 7.1 : 8.9;
    return width;
}

struct Bar
{
    QString label; // under the bar; a range "11–20" goes on two lines
    qint64 value;
    QString title; // the bar's hover title and accessible name
};

// A bar chart with a labelled value axis. Each bar carries its figure as its title, and as a label above it
// where there is room; a slot without a value keeps its place and label, so that a gap shows as one. The
// chart is named for a screen reader, and each bar is an image of its own with its title as its name. Its
// width is chosen so that its text of 14 units still prints at 8 pt on A4.
QString barChart(const std::vector<Bar> &bars, const QString &name, const QString &xTitle,
                 const QString &yTitle)
{
    constexpr int width = 860, height = 300, right = 12, top = 20, bottom = 66;
    constexpr double plotH = height - top - bottom;
    qint64 max = 0;
    double labelWidth = 0, valueWidth = 0;
    for (const Bar &b : bars) {
        max = std::max(max, b.value);
        for (const QString &part : b.label.split(u'–'))
            labelWidth = std::max(labelWidth, textWidth(part + u'–'));
        valueWidth = std::max(valueWidth, textWidth(num(b.value)));
    }
    const qint64 step = niceStep(max);
    const qint64 axisMax = std::max<qint64>(step, (max + step - 1) / step * step);
    // The axis's numbers clear of its rotated title, which reaches to 22 units: "10.000" and more need more
    // than the 70 units that "5.000" does.
    const int left = std::max(70, int(std::ceil(28 + textWidth(num(axisMax)))));
    const double plotW = width - left - right;
    const double slot = plotW / double(std::max<size_t>(1, bars.size()));
    const size_t labelEvery = size_t(std::ceil((labelWidth + 1) / slot));
    const bool valueLabels = slot >= valueWidth + 1;
    auto y = [&](qint64 v) { return top + plotH - plotH * double(v) / double(axisMax); };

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
                   .arg(QString::number(y(v) + 5, 'f', 1), num(v));
    }
    for (size_t i = 0; i < bars.size(); ++i) {
        const Bar &b = bars[i];
        const double x = left + slot * double(i);
        const QString center = QString::number(x + slot / 2, 'f', 1);
        if (b.value > 0) {
            const double barW = std::max(1.0, slot * 0.8);
            // At least two units high: a bar of one day beside one of thousands still shows.
            const double barY = std::min(y(b.value), top + plotH - 2);
            svg +=
                QStringLiteral("<rect class=\"b\" role=\"img\" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\">"
                               "<title>%5</title></rect>")
                    .arg(QString::number(x + (slot - barW) / 2, 'f', 1), QString::number(barY, 'f', 1),
                         QString::number(barW, 'f', 1), QString::number(top + plotH - barY, 'f', 1),
                         esc(b.title));
            if (valueLabels)
                svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                           .arg(center, QString::number(barY - 5, 'f', 1), num(b.value));
        }
        if (i % labelEvery != 0)
            continue;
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

QString noData()
{
    return QStringLiteral("<p class=\"note\">Keine Funde mit gültigem Datum.</p>");
}

// The finder's name, with the id beside it: the id alone tells a reader nothing.
QString heading(const RunSummary &run)
{
    const QString &shown = run.finderName.isEmpty() ? run.finderId : run.finderName;
    QString html = QStringLiteral("<h1>Funde von %1").arg(esc(shown));
    if (!run.finderName.isEmpty() && !run.finderId.isEmpty())
        html += QStringLiteral(" <span class=\"id\">(%1)</span>").arg(esc(run.finderId));
    return html + QStringLiteral("</h1>");
}

QString warningsSection(const QStringList &warnings)
{
    if (warnings.isEmpty())
        return QString();
    QString html = QStringLiteral("<section id=\"hinweise\" class=\"hinweise\"><h2>Hinweise</h2><ul>");
    for (const QString &w : warnings)
        html += QStringLiteral("<li>%1</li>").arg(esc(w));
    return html + QStringLiteral("</ul></section>");
}

// The file's name without its folders, whichever separator the path was given with.
QString fileName(const QString &path)
{
    return path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
}

// A label's decimal text with the page's thousands separators; any other text as it stands.
QString labelNumber(const QString &label)
{
    bool ok = false;
    const qint64 n = label.toLongLong(&ok);
    return ok && label == QString::number(n) ? num(n) : label;
}

QString factsSection(const RunSummary &run, const FindStatistics &s)
{
    QString html =
        QStringLiteral("<section id=\"zusammenfassung\"><h2>Zusammenfassung</h2><div class=\"scroll\"><table "
                       "class=\"facts\">");
    auto row = [&html](const QString &caption, const QString &value) {
        html += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>").arg(caption, noBreakDates(esc(value)));
    };
    row(QStringLiteral("Datei"), fileName(run.file));
    row(QStringLiteral("Anzahl Zeilen"), labelNumber(run.lineCount));
    row(QStringLiteral("Gezählte Funde"), labelNumber(run.findCount));
    for (const Figure &f : statisticsFigures(s, {false, false})) {
        if (f.caption && !f.value.text.isNull())
            row(QString::fromUtf16(f.caption), f.value.text);
    }
    row(QStringLiteral("Verschiedene Fundzahlen an einem Tag"), labelNumber(run.distributionRows));
    return html + QStringLiteral("</table></div></section>");
}

// The distribution's slots: every count up to 30 at its place; beyond, the counts 1 to 10 and then six ranges
// that widen, so that a tail up to 1999 stays sixteen bars wide enough for their labels.
struct Slot
{
    qint64 from;
    qint64 to;
};

std::vector<Slot> distributionSlots(qint64 max)
{
    std::vector<Slot> out;
    const qint64 single = max <= 30 ? max : 10;
    for (qint64 n = 1; n <= single; ++n)
        out.push_back({n, n});
    static const qint64 kRangeEnds[] = {20, 50, 100, 500, 1000, kMaxFindsPerDay};
    qint64 from = single + 1;
    for (qint64 end : kRangeEnds) {
        if (from > max)
            break;
        if (end >= from)
            out.push_back({from, end});
        from = end + 1;
    }
    return out;
}

QString distributionSection(const RunSummary &run, const FindStatistics &s)
{
    std::map<qint64, qint64> daysWith;
    for (const QString &line : run.distribution) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab > 0)
            daysWith[line.left(tab).toLongLong()] += line.mid(tab + 1).toLongLong();
    }
    QString html = QStringLiteral("<section id=\"verteilung\"><h2>Verteilung: Funde an einem Tag</h2>");
    if (daysWith.empty()) {
        html += noData();
    } else {
        std::vector<Bar> bars;
        for (const Slot &slot : distributionSlots(daysWith.rbegin()->first)) {
            qint64 days = 0;
            for (auto it = daysWith.lower_bound(slot.from); it != daysWith.end() && it->first <= slot.to;
                 ++it)
                days += it->second;
            const QString label = rangeText(slot.from, slot.to);
            bars.push_back({label, days,
                            QStringLiteral("%1 %2 an einem Tag: %3")
                                .arg(label,
                                     slot.from == slot.to && slot.from == 1 ? QStringLiteral("Fund")
                                                                            : QStringLiteral("Funde"),
                                     daysText(days))});
        }
        html += barChart(bars, QStringLiteral("Verteilung: an wie vielen Tagen wie viele Funde"),
                         QStringLiteral("Funde an einem Tag"), QStringLiteral("Anzahl Tage"));
    }
    // The days the distribution leaves out, as the CLI's warning names them.
    QStringList named;
    qint64 left = 0;
    for (const DayFinds &d : s.perDay) {
        if (d.finds <= kMaxFindsPerDay)
            continue;
        if (++left <= kDatesNamed)
            named += QStringLiteral("%1: %2").arg(dateText(d.date), findsText(d.finds));
    }
    if (left > 0) {
        QString text = named.join(QStringLiteral(", "));
        if (left > kDatesNamed)
            text += QStringLiteral(" und %1 weitere").arg(num(left - kDatesNamed));
        html += QStringLiteral(
                    "<p class=\"note\">Nicht in der Verteilung, die bis %1 Funde an einem Tag reicht: %2 "
                    "(%3).</p>")
                    .arg(num(kMaxFindsPerDay), daysText(left), noBreakDates(esc(text)));
    }
    return html + QStringLiteral("</section>");
}

QString yearSection(const FindStatistics &s)
{
    QString html = QStringLiteral("<section id=\"jahre\"><h2>Funde pro Jahr</h2>");
    if (s.perYear.empty())
        return html + noData() + QStringLiteral("</section>");
    std::vector<Bar> bars;
    for (size_t i = 0; i < s.perYear.size(); ++i) {
        const QString year = QString::number(s.firstYear + qint64(i));
        bars.push_back({year, s.perYear[i], year + QStringLiteral(": ") + findsText(s.perYear[i])});
    }
    return html +
           barChart(bars, QStringLiteral("Funde pro Jahr"), QStringLiteral("Jahr"), QStringLiteral("Funde")) +
           QStringLiteral("</section>");
}

QString weekdaySection(const FindStatistics &s)
{
    QString html = QStringLiteral("<section id=\"wochentage\"><h2>Funde pro Wochentag</h2>");
    if (s.finds == 0)
        return html + noData() + QStringLiteral("</section>");
    std::vector<Bar> bars;
    for (int d = 0; d < 7; ++d) {
        const qint64 n = s.perWeekday[size_t(d)];
        bars.push_back({weekdayShortName(d), n, weekdayShortName(d) + QStringLiteral(": ") + findsText(n)});
    }
    return html +
           barChart(bars, QStringLiteral("Funde pro Wochentag"), QStringLiteral("Wochentag"),
                    QStringLiteral("Funde")) +
           QStringLiteral("</section>");
}

// The years that had finds, ascending.
std::vector<int> yearsWithFinds(const FindStatistics &s)
{
    std::vector<int> years;
    for (size_t i = 0; i < s.perYear.size(); ++i) {
        if (s.perYear[i] > 0)
            years.push_back(s.firstYear + int(i));
    }
    return years;
}

QString monthSection(const FindStatistics &s)
{
    QString html = QStringLiteral("<section id=\"monate\"><h2>Funde pro Jahr und Monat</h2>");
    if (s.perMonth.empty())
        return html + noData() + QStringLiteral("</section>");
    const int firstIndex = s.firstYear * 12 + s.firstMonth - 1;
    auto finds = [&](int year, int month) -> qint64 {
        const qint64 i = qint64(year) * 12 + month - firstIndex;
        return i >= 0 && i < qint64(s.perMonth.size()) ? s.perMonth[size_t(i)] : 0;
    };
    const Shades shades(s.perMonth);
    html += QStringLiteral("<div class=\"scroll\"><table class=\"months\"><tr><th>Jahr</th>");
    for (int m = 0; m < 12; ++m)
        html += QStringLiteral("<th>%1</th>").arg(monthName(m).left(3));
    html += QStringLiteral("<th>Summe</th></tr>");
    const std::vector<int> years = yearsWithFinds(s);
    for (int year : years) {
        html += QStringLiteral("<tr><th>%1</th>").arg(year);
        for (int m = 0; m < 12; ++m) {
            const qint64 n = finds(year, m);
            html += QStringLiteral("<td class=\"l%1\" title=\"%2 %3: %4\">%5</td>")
                        .arg(shades.of(n))
                        .arg(monthName(m))
                        .arg(year)
                        .arg(findsText(n), n ? num(n) : QString());
        }
        html += QStringLiteral("<th>%1</th></tr>").arg(num(s.perYear[size_t(year - s.firstYear)]));
    }
    html += QStringLiteral("</table></div>");
    if (qsizetype(years.size()) < qsizetype(s.perYear.size()))
        html += QStringLiteral("<p class=\"note\">Jahre ohne Fund sind ausgelassen.</p>");
    return html + shadeLegend(QStringLiteral("Funde im Monat"), QStringLiteral("0"), shades.ranges()) +
           QStringLiteral("</section>");
}

// One year as weeks in columns and Monday to Sunday in rows, one square per day.
QString yearCalendar(int year, const std::map<qint64, qint64> &findsOnDay, const Shades &shades)
{
    constexpr int cell = 12, pitch = 14, left = 24, top = 36;
    const QDate jan1(year, 1, 1);
    const int offset = jan1.dayOfWeek() - 1;
    const int daysInYear = jan1.daysInYear();
    const int weeks = (offset + daysInYear + 6) / 7;
    QString svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" width=\"%1\" "
                       "height=\"%2\" role=\"group\" aria-label=\"Kalender %3: Funde je Tag\">"
                       "<text class=\"t\" x=\"0\" y=\"14\">%3</text>")
            .arg(left + weeks * pitch)
            .arg(top + 7 * pitch)
            .arg(year);
    for (int row : {0, 2, 4, 6})
        svg += QStringLiteral("<text x=\"0\" y=\"%1\">%2</text>")
                   .arg(top + row * pitch + 11)
                   .arg(weekdayShortName(row));
    for (int m = 1; m <= 12; ++m) {
        const int week = (offset + QDate(year, m, 1).dayOfYear() - 1) / 7;
        svg += QStringLiteral("<text x=\"%1\" y=\"31\">%2</text>")
                   .arg(left + week * pitch)
                   .arg(monthName(m - 1).left(3));
    }
    const qint64 firstDay = jan1.toJulianDay();
    auto it = findsOnDay.lower_bound(firstDay);
    for (int i = 0; i < daysInYear; ++i) {
        const qint64 day = firstDay + i;
        qint64 n = 0;
        if (it != findsOnDay.end() && it->first == day) {
            n = it->second;
            ++it;
        }
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%3\" class=\"h%4\" role=\"img\">"
                              "<title>%5: %6</title></rect>")
                   .arg(left + (offset + i) / 7 * pitch)
                   .arg(top + (offset + i) % 7 * pitch)
                   .arg(cell)
                   .arg(shades.of(n))
                   .arg(dateText(QDate::fromJulianDay(day)), n ? findsText(n) : QStringLiteral("kein Fund"));
    }
    return svg + QStringLiteral("</svg>");
}

QString calendarSection(const FindStatistics &s)
{
    QString html = QStringLiteral("<section id=\"kalender\" class=\"cal\"><h2>Kalender</h2>");
    if (s.perDay.empty())
        return html + noData() + QStringLiteral("</section>");
    std::map<qint64, qint64> findsOnDay;
    std::vector<qint64> counts;
    for (const DayFinds &d : s.perDay) {
        findsOnDay.emplace_hint(findsOnDay.end(), d.date.toJulianDay(), d.finds);
        counts.push_back(d.finds);
    }
    const Shades shades(std::move(counts));
    std::vector<int> years = yearsWithFinds(s);
    if (years.size() > size_t(kMaxCalendarYears)) {
        html += QStringLiteral(
                    "<p class=\"note\">Die Kalender der %1 frühesten Jahre mit Funden sind ausgelassen.</p>")
                    .arg(years.size() - size_t(kMaxCalendarYears));
        years.erase(years.begin(), years.end() - kMaxCalendarYears);
    }
    for (int year : years)
        html += yearCalendar(year, findsOnDay, shades);
    return html + shadeLegend(QStringLiteral("Funde am Tag"), QStringLiteral("0"), shades.ranges()) +
           QStringLiteral("</section>");
}

QString yearsText(qint64 years)
{
    return years == 1 ? QStringLiteral("1 Jahr") : num(years) + QStringLiteral(" Jahren");
}

// Each day of the year shaded by in how many years it had a find: the days still open in a second round
// of the calendar are the pale ones. Four years and more share the darkest shade.
QString calendarDaySection(const FindStatistics &s)
{
    QString html = QStringLiteral("<section id=\"kalendertage\"><h2>Kalendertage: %1 von 366</h2>"
                                  "<div class=\"scroll\"><table class=\"grid\"><tr><th></th>")
                       .arg(s.calendarDays);
    for (int d = 1; d <= 31; ++d)
        html += QStringLiteral("<th>%1</th>").arg(d);
    html += QStringLiteral("</tr>");
    int maxYears = 0;
    for (const auto &month : s.calendarDayYears) {
        for (int years : month)
            maxYears = std::max(maxYears, years);
    }
    for (int m = 0; m < 12; ++m) {
        html += QStringLiteral("<tr><th>%1</th>").arg(monthName(m).left(3));
        // 2000 is a leap year: every month-day combination that any year has is a real day in it.
        const int length = QDate(2000, m + 1, 1).daysInMonth();
        for (int d = 0; d < 31; ++d) {
            if (d >= length) {
                html += QStringLiteral("<td class=\"x\"></td>");
                continue;
            }
            const qint64 n = s.perCalendarDay[size_t(m)][size_t(d)];
            const int years = s.calendarDayYears[size_t(m)][size_t(d)];
            html += QStringLiteral("<td class=\"l%1\" title=\"%2. %3: %4\"></td>")
                        .arg(std::min(years, 4))
                        .arg(d + 1)
                        .arg(monthName(m), n ? findsText(n) + QStringLiteral(" in ") + yearsText(years)
                                             : QStringLiteral("kein Fund"));
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></div>");
    std::vector<ShadeRange> ranges;
    for (int shade = 1; shade <= std::min(maxYears, 4); ++shade)
        ranges.push_back({shade, shade, shade < 4 ? shade : maxYears});
    return html + shadeLegend(QStringLiteral("Jahre mit Fund"), QStringLiteral("0"), ranges) +
           QStringLiteral("</section>");
}

QString milestoneSection(const FindStatistics &s)
{
    QString html = QStringLiteral("<section id=\"meilensteine\"><h2>Meilensteine</h2>");
    if (s.milestones.empty())
        return html + noData() + QStringLiteral("</section>");
    html += QStringLiteral("<ul class=\"ms\">");
    for (size_t i = 0; i < s.milestones.size(); ++i)
        html += QStringLiteral("<li><b>%1.</b> %2%3</li>")
                    .arg(num(s.milestones[i].find), dateText(s.milestones[i].date),
                         milestoneCacheText(s, i, esc));
    return html + QStringLiteral("</ul></section>");
}

} // namespace

QByteArray htmlReport(const RunSummary &run, const FindStatistics &stats)
{
    QString html;
    html.reserve(1 << 20);
    const QString &named = run.finderName.isEmpty() ? run.finderId : run.finderName;
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"/>"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>"
                           "<title>Fundtage: %1</title><style>")
                .arg(esc(named));
    html += QString::fromUtf16(kStyle);
    html += QStringLiteral("</style></head><body>") + heading(run) +
            QStringLiteral("<p class=\"sub\">%1</p>").arg(esc(run.queryName));
    html += warningsSection(run.warnings);
    html += factsSection(run, stats);
    html += distributionSection(run, stats);
    html += yearSection(stats);
    html += weekdaySection(stats);
    html += monthSection(stats);
    html += calendarSection(stats);
    html += calendarDaySection(stats);
    html += milestoneSection(stats);
    html += cacheSections(stats, esc);
    html += QStringLiteral("</body></html>\n");
    return html.toUtf8();
}
