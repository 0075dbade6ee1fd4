#include "HtmlReport.h"

#include "analysis/Statistics.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// Light colours first; a dark colour scheme swaps the variables only. Shades l0 (none) to l4 (most) serve
// the heat map, the month table and the calendar-day grid alike.
const char16_t kStyle[] = uR"(
:root{color-scheme:light dark;--bg:#fdfdfb;--fg:#1f2328;--muted:#5f6670;--grid:#d8dce0;--bar:#2e7d4f;
--l0:#eceff1;--l1:#c2e5c9;--l2:#7cc792;--l3:#349a57;--l4:#16602f;--on-dark:#fff}
@media (prefers-color-scheme:dark){:root{--bg:#15181c;--fg:#e4e6e8;--muted:#9aa1a9;--grid:#363b42;
--bar:#55c184;--l0:#242930;--l1:#1c4a30;--l2:#23703f;--l3:#34a55a;--l4:#6fdc8f;--on-dark:#0b0d0f}}
body{margin:0 auto;max-width:1180px;padding:16px 24px 40px;background:var(--bg);color:var(--fg);
font:15px/1.45 "DejaVu Sans",Verdana,sans-serif}
h1{font-size:26px;margin:8px 0 2px}h2{font-size:19px;margin:30px 0 8px;border-bottom:1px solid var(--grid)}
.sub{color:var(--muted);margin:0 0 12px}.note{color:var(--muted);font-size:13px}
table{border-collapse:collapse}th,td{padding:3px 8px;text-align:right}th{font-weight:600}
.facts th{text-align:left;padding-right:24px}.facts td{text-align:left}
.months td,.months th{border:1px solid var(--grid);min-width:44px}
.grid td{width:22px;height:20px;padding:0;border:1px solid var(--grid)}.grid th{font-size:12px;padding:0 3px}
.grid td.x{background:transparent;border-color:transparent}
.l0{background:var(--l0)}.l1{background:var(--l1)}.l2{background:var(--l2)}
.l3{background:var(--l3);color:var(--on-dark)}.l4{background:var(--l4);color:var(--on-dark)}
svg{display:block;max-width:100%;height:auto}.cal svg{margin:0 0 10px}
.ms{columns:5 160px;list-style:none;padding:0;margin:0}.ms li{padding:1px 0}.ms b{display:inline-block;min-width:64px;text-align:right;margin-right:8px}svg text{fill:var(--fg);font-size:12px}
svg .ax{stroke:var(--muted)}svg .gl{stroke:var(--grid)}svg .b{fill:var(--bar)}svg .t{font-size:13px}
svg .h0{fill:var(--l0)}svg .h1{fill:var(--l1)}svg .h2{fill:var(--l2)}svg .h3{fill:var(--l3)}svg .h4{fill:var(--l4)}
.legend span{display:inline-block;width:12px;height:12px;margin:0 1px;vertical-align:middle}
@media print{body{max-width:none}h2{break-after:avoid}svg,table{break-inside:avoid}}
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
    return QString::number(value);
}

// Shades 1 to 4 by the quartiles of the non-zero values, so that one day of hundreds of finds does not leave
// every other day in the palest shade.
class Shades
{
public:
    explicit Shades(std::vector<qint64> values)
    {
        values.erase(std::remove(values.begin(), values.end(), 0), values.end());
        std::sort(values.begin(), values.end());
        for (size_t k = 0; k < m_limits.size(); ++k)
            m_limits[k] = values.empty() ? 0 : values[(values.size() - 1) * (k + 1) / 4];
    }
    int of(qint64 value) const
    {
        if (value <= 0)
            return 0;
        int shade = 1;
        for (qint64 limit : m_limits)
            shade += value > limit ? 1 : 0;
        return shade;
    }

private:
    std::array<qint64, 3> m_limits{};
};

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

struct Bar
{
    QString label;
    qint64 value;
};

// A bar chart with a labelled value axis; each bar carries its figure as a hover title, and as a label
// above it where there is room.
QString barChart(const std::vector<Bar> &bars, const QString &xTitle, const QString &yTitle)
{
    constexpr int width = 1130, height = 290, left = 70, right = 12, top = 18, bottom = 58;
    constexpr double plotW = width - left - right, plotH = height - top - bottom;
    qint64 max = 0;
    qsizetype labelChars = 1, valueChars = 1;
    for (const Bar &b : bars) {
        max = std::max(max, b.value);
        labelChars = std::max(labelChars, b.label.size());
        valueChars = std::max(valueChars, num(b.value).size());
    }
    const qint64 step = niceStep(max);
    const qint64 axisMax = std::max<qint64>(step, (max + step - 1) / step * step);
    const double slot = plotW / double(std::max<size_t>(1, bars.size()));
    const size_t labelEvery = size_t(std::ceil((double(labelChars) * 7.5 + 8) / slot));
    const bool valueLabels = slot >= double(valueChars) * 7.5 + 4;
    auto y = [&](qint64 v) { return top + plotH - plotH * double(v) / double(axisMax); };

    QString svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" width=\"%1\" "
                       "height=\"%2\" role=\"img\">")
            .arg(width)
            .arg(height);
    for (qint64 v = 0; v <= axisMax; v += step) {
        const QString yy = QString::number(y(v), 'f', 1);
        svg += QStringLiteral("<line class=\"gl\" x1=\"%1\" x2=\"%2\" y1=\"%3\" y2=\"%3\"/>"
                              "<text x=\"%4\" y=\"%5\" text-anchor=\"end\">%6</text>")
                   .arg(left)
                   .arg(width - right)
                   .arg(yy)
                   .arg(left - 6)
                   .arg(QString::number(y(v) + 4, 'f', 1), num(v));
    }
    for (size_t i = 0; i < bars.size(); ++i) {
        const Bar &b = bars[i];
        const double x = left + slot * double(i);
        const double barW = std::max(1.0, slot * 0.8);
        const double barY = y(b.value);
        const QString center = QString::number(x + slot / 2, 'f', 1);
        svg += QStringLiteral(
                   "<rect class=\"b\" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"><title>%5: %6</title>"
                   "</rect>")
                   .arg(QString::number(x + (slot - barW) / 2, 'f', 1), QString::number(barY, 'f', 1),
                        QString::number(barW, 'f', 1), QString::number(top + plotH - barY, 'f', 1),
                        esc(b.label), num(b.value));
        if (valueLabels && b.value > 0)
            svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                       .arg(center, QString::number(barY - 4, 'f', 1), num(b.value));
        if (i % labelEvery == 0)
            svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                       .arg(center)
                       .arg(top + plotH + 17)
                       .arg(esc(b.label));
    }
    svg += QStringLiteral("<line class=\"ax\" x1=\"%1\" x2=\"%2\" y1=\"%3\" y2=\"%3\"/>"
                          "<line class=\"ax\" x1=\"%1\" x2=\"%1\" y1=\"%4\" y2=\"%3\"/>")
               .arg(left)
               .arg(width - right)
               .arg(top + plotH)
               .arg(top);
    svg += QStringLiteral("<text class=\"t\" x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
               .arg(left + plotW / 2)
               .arg(height - 10)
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

QString legend()
{
    QString html = QStringLiteral("<p class=\"note legend\">weniger ");
    for (int shade = 0; shade <= 4; ++shade)
        html += QStringLiteral("<span class=\"l%1\"></span>").arg(shade);
    return html + QStringLiteral(" mehr</p>");
}

QString factsSection(const RunSummary &run, const FindStatistics &s)
{
    QString html =
        QStringLiteral("<section id=\"zusammenfassung\"><h2>Zusammenfassung</h2><table class=\"facts\">");
    auto row = [&html](const QString &caption, const QString &value) {
        html += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>").arg(caption, esc(value));
    };
    row(QStringLiteral("Datei"), run.file);
    row(QStringLiteral("Anzahl Zeilen"), run.lineCount);
    row(QStringLiteral("Caches"), run.findCount);
    for (const StatisticsFact &fact : statisticsFacts(s))
        row(fact.caption, fact.value);
    row(QStringLiteral("Zeilen der Verteilung"), run.distributionRows);
    return html + QStringLiteral("</table></section>");
}

QString distributionSection(const RunSummary &run)
{
    std::vector<Bar> bars;
    for (const QString &line : run.distribution) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab > 0)
            bars.push_back({line.left(tab), line.mid(tab + 1).toLongLong()});
    }
    QString html = QStringLiteral("<section id=\"verteilung\"><h2>Verteilung: Funde an einem Tag</h2>");
    if (bars.empty())
        return html + noData() + QStringLiteral("</section>");
    return html + barChart(bars, QStringLiteral("Funde an einem Tag"), QStringLiteral("Anzahl Tage")) +
           QStringLiteral("</section>");
}

QString yearSection(const FindStatistics &s)
{
    QString html = QStringLiteral("<section id=\"jahre\"><h2>Funde pro Jahr</h2>");
    if (s.perYear.empty())
        return html + noData() + QStringLiteral("</section>");
    std::vector<Bar> bars;
    for (size_t i = 0; i < s.perYear.size(); ++i)
        bars.push_back({num(s.firstYear + qint64(i)), s.perYear[i]});
    return html + barChart(bars, QStringLiteral("Jahr"), QStringLiteral("Funde")) +
           QStringLiteral("</section>");
}

QString weekdaySection(const FindStatistics &s)
{
    QString html = QStringLiteral("<section id=\"wochentage\"><h2>Funde pro Wochentag</h2>");
    if (s.finds == 0)
        return html + noData() + QStringLiteral("</section>");
    std::vector<Bar> bars;
    for (int d = 0; d < 7; ++d)
        bars.push_back({weekdayShortName(d), s.perWeekday[size_t(d)]});
    return html + barChart(bars, QStringLiteral("Wochentag"), QStringLiteral("Funde")) +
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
    html += QStringLiteral("<table class=\"months\"><tr><th>Jahr</th>");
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
        html += QStringLiteral("<th>%1</th></tr>").arg(s.perYear[size_t(year - s.firstYear)]);
    }
    html += QStringLiteral("</table>");
    if (qsizetype(years.size()) < qsizetype(s.perYear.size()))
        html += QStringLiteral("<p class=\"note\">Jahre ohne Fund sind ausgelassen.</p>");
    return html + legend() + QStringLiteral("</section>");
}

// One year as weeks in columns and Monday to Sunday in rows, one square per day.
QString yearCalendar(int year, const std::map<qint64, qint64> &findsOnDay, const Shades &shades)
{
    constexpr int cell = 12, pitch = 14, left = 24, top = 34;
    const QDate jan1(year, 1, 1);
    const int offset = jan1.dayOfWeek() - 1;
    const int daysInYear = jan1.daysInYear();
    const int weeks = (offset + daysInYear + 6) / 7;
    QString svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" width=\"%1\" "
                       "height=\"%2\" role=\"img\"><text class=\"t\" x=\"0\" y=\"13\">%3</text>")
            .arg(left + weeks * pitch)
            .arg(top + 7 * pitch)
            .arg(year);
    for (int row : {0, 2, 4, 6})
        svg += QStringLiteral("<text x=\"0\" y=\"%1\">%2</text>")
                   .arg(top + row * pitch + 10)
                   .arg(weekdayShortName(row));
    for (int m = 1; m <= 12; ++m) {
        const int week = (offset + QDate(year, m, 1).dayOfYear() - 1) / 7;
        svg += QStringLiteral("<text x=\"%1\" y=\"29\">%2</text>")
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
        svg += QStringLiteral(
                   "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%3\" class=\"h%4\"><title>%5: %6</title>"
                   "</rect>")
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
    return html + legend() + QStringLiteral("</section>");
}

QString calendarDaySection(const FindStatistics &s)
{
    QString html = QStringLiteral("<section id=\"kalendertage\"><h2>Kalendertage: %1 von 366</h2>"
                                  "<table class=\"grid\"><tr><th></th>")
                       .arg(s.calendarDays);
    for (int d = 1; d <= 31; ++d)
        html += QStringLiteral("<th>%1</th>").arg(d);
    html += QStringLiteral("</tr>");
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
            html += QStringLiteral("<td class=\"l%1\" title=\"%2. %3: %4\"></td>")
                        .arg(n ? 3 : 0)
                        .arg(d + 1)
                        .arg(monthName(m), n ? findsText(n) : QStringLiteral("kein Fund"));
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></section>");
}

QString milestoneSection(const FindStatistics &s)
{
    QString html = QStringLiteral("<section id=\"meilensteine\"><h2>Meilensteine</h2>");
    if (s.milestones.empty())
        return html + noData() + QStringLiteral("</section>");
    html += QStringLiteral("<ul class=\"ms\">");
    for (const Milestone &m : s.milestones)
        html += QStringLiteral("<li><b>%1.</b> %2</li>").arg(m.find).arg(dateText(m.date));
    return html + QStringLiteral("</ul></section>");
}

} // namespace

QByteArray htmlReport(const RunSummary &run, const FindStatistics &stats)
{
    QString html;
    html.reserve(1 << 20);
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"/>"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>"
                           "<title>Fundtage: %1</title><style>")
                .arg(esc(run.finder));
    html += QString::fromUtf16(kStyle);
    html += QStringLiteral("</style></head><body><h1>Funde von %1</h1><p class=\"sub\">%2</p>")
                .arg(esc(run.finder), esc(run.queryName));
    html += factsSection(run, stats);
    html += distributionSection(run);
    html += yearSection(stats);
    html += weekdaySection(stats);
    html += monthSection(stats);
    html += calendarSection(stats);
    html += calendarDaySection(stats);
    html += milestoneSection(stats);
    html += QStringLiteral("</body></html>\n");
    return html.toUtf8();
}
