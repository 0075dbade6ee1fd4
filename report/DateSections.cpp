/*
 * Writes the report's sections about when the finds were made, each returned as one closed HTML
 * section element. The distribution is read from the run's text lines, the others from the
 * statistics, whose lists per year and month run without gaps from the first year and month. A
 * section writes its heading, then either a note that there is no data or its chart, table,
 * calendars or list. Where cells are shaded, the legend is built from the same scale or limits, so
 * the two have to be changed together. No state is kept between calls, so the order of the
 * sections is free.
 */
#include "DateSections.h"

#include "CacheSections.h"
#include "ChallengeSections.h"
#include "Chart.h"
#include "Figures.h"
#include "Markup.h"
#include "RunSummary.h"
#include "Shades.h"
#include "analysis/Challenges.h"
#include "analysis/Distribution.h"
#include "analysis/Statistics.h"

#include <QDate>       // for QDate
#include <QStringList> // for QStringList

#include <algorithm>
#include <map>
#include <vector>

namespace {

// A page of some thousand years with finds in each would grow without bound; the calendars of the most
// recent years are the ones worth the space.
constexpr int kMaxCalendarYears = 40;

// The years that had finds, ascending.
std::vector<int> yearsWithFinds(const FindStatistics &s)
{
    // An index in perYear is the distance from firstYear, and a year without finds holds 0 there.
    // The years kept here can therefore be turned back into an index by subtracting firstYear.
    std::vector<int> years;
    for (size_t i = 0; i < s.perYear.size(); ++i) {
        if (s.perYear[i] > 0)
            years.push_back(s.firstYear + int(i));
    }
    return years;
}

// One year as weeks in columns and Monday to Sunday in rows, one square per day.
QString yearCalendar(int year, const std::map<qint64, qint64> &findsOnDay, const Shades &shades)
{
    constexpr int cell = 12, pitch = 14, left = 24, top = 36;
    const QDate jan1(year, 1, 1);
    // Qt counts Monday as 1, so this is the number of places left free above 1 January in the
    // first column: 0 for a Monday, 6 for a Sunday.
    const int offset = jan1.dayOfWeek() - 1;
    const int daysInYear = jan1.daysInYear();
    // Rounded up to whole weeks. 2012, a leap year that began on a Sunday, gives (6 + 366 + 6) / 7
    // = 54 columns, 2023 gives 53.
    const int weeks = (offset + daysInYear + 6) / 7;
    QString svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" width=\"%1\" "
                       "height=\"%2\" role=\"group\" aria-label=\"Kalender %3: Funde je Tag\">"
                       "<text class=\"t\" x=\"0\" y=\"14\">%3</text>")
            .arg(left + weeks * pitch)
            .arg(top + 7 * pitch)
            .arg(year);
    // Names Monday, Wednesday, Friday and Sunday only; the 11 puts the text's baseline near the
    // lower edge of the 12 unit square.
    for (int row : {0, 2, 4, 6})
        svg += QStringLiteral("<text x=\"0\" y=\"%1\">%2</text>")
                   .arg(top + row * pitch + 11)
                   .arg(weekdayShortName(row));
    for (int m = 1; m <= 12; ++m) {
        // The column that holds the first of the month: 1 March 2023 is day 60 after an offset of
        // 6, so (6 + 60 - 1) / 7 = 9.
        const int week = (offset + QDate(year, m, 1).dayOfYear() - 1) / 7;
        svg += QStringLiteral("<text x=\"%1\" y=\"31\">%2</text>")
                   .arg(left + week * pitch)
                   .arg(monthName(m - 1).left(3));
    }
    const qint64 firstDay = jan1.toJulianDay();
    // Days and map both ascend, so one iterator walks along with the loop: it stands at the first
    // entry not before `day` and moves on only when that entry is used.
    auto it = findsOnDay.lower_bound(firstDay);
    for (int i = 0; i < daysInYear; ++i) {
        const qint64 day = firstDay + i;
        qint64 n = 0;
        if (it != findsOnDay.end() && it->first == day) {
            n = it->second;
            ++it;
        }
        // The quotient by 7 is the column, the remainder the row. The division comes first, so the
        // column is whole before it is multiplied by the pitch. In 2023, 1 January stands in
        // column 0, row 6, and 2 January in column 1, row 0.
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%3\" class=\"h%4\" role=\"img\">"
                              "<title>%5: %6</title></rect>")
                   .arg(left + (offset + i) / 7 * pitch)
                   .arg(top + (offset + i) % 7 * pitch)
                   .arg(cell)
                   .arg(shades.of(n))
                   .arg(pageDate(QDate::fromJulianDay(day)), n ? findsText(n) : QStringLiteral("kein Fund"));
    }
    return svg + QStringLiteral("</svg>");
}

// The plural is a dative, since the text is put behind "in", as in "in 3 Jahren".
QString yearsText(qint64 years)
{
    return years == 1 ? QStringLiteral("1 Jahr") : numberText(years) + QStringLiteral(" Jahren");
}

} // namespace

QString distributionSection(const RunSummary &run, const FindStatistics &)
{
    // Days by number of finds. Being ordered, its last key is the best day, and a slot's range can
    // be summed from lower_bound() on.
    std::map<qint64, qint64> daysWith;
    for (const QString &line : run.distribution) {
        const qsizetype tab = line.indexOf(u'\t');
        // A line holds a number of finds, a tab and a number of days. One without a tab, or with
        // nothing before it, is skipped; lines with the same number of finds are added up.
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
            // Both ends of the slot count. With 3 days of 11 finds and 2 days of 15, the slot 11
            // to 20 gets 5. A slot that no day falls into still gets its bar of 0, so that the gap
            // shows.
            for (auto it = daysWith.lower_bound(slot.from); it != daysWith.end() && it->first <= slot.to;
                 ++it)
                days += it->second;
            const QString label = rangeText(slot.from, slot.to);
            // Only the slot of exactly one find takes the singular. The last field marks a range
            // as grouped; distributionSlots() puts the single counts first, which is the order
            // barChart() relies on.
            bars.push_back({label, days,
                            QStringLiteral("%1 %2 an einem Tag: %3")
                                .arg(label,
                                     slot.from == slot.to && slot.from == 1 ? QStringLiteral("Fund")
                                                                            : QStringLiteral("Funde"),
                                     daysText(days)),
                            slot.from != slot.to});
        }
        html += barChart(bars, QStringLiteral("Verteilung: an wie vielen Tagen wie viele Funde"),
                         QStringLiteral("Funde an einem Tag"), QStringLiteral("Anzahl Tage"));
        // Ranges come last, so the last bar tells whether there are any.
        if (bars.back().grouped)
            html += QStringLiteral("<p class=\"note\">Rechts der gestrichelten Linie, nur umrandet: Bereiche "
                                   "mehrerer Fundzahlen, jeder mit den Tagen all seiner Zahlen.</p>");
    }
    // The days the distribution leaves out, from the list the warning names them from: also a day whose date
    // is no real date, which the statistics' days do not hold.
    if (!run.bigDays.empty()) {
        html += QStringLiteral(
                    "<p class=\"note\">Nicht in der Verteilung, die bis %1 Funde an einem Tag reicht: %2 "
                    "(%3).</p>")
                    .arg(numberText(kMaxFindsPerDay), daysText(qint64(run.bigDays.size())),
                         pageDates(esc(bigDaysText(run.bigDays))));
    }
    return html + QStringLiteral("</section>");
}

QString yearSection(const FindStatistics &s)
{
    QString html = QStringLiteral("<section id=\"jahre\"><h2>Funde pro Jahr</h2>");
    if (s.perYear.empty())
        return html + noData() + QStringLiteral("</section>");
    // Years without finds become bars of 0, unlike in the month table and the calendars, where
    // they are left out.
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
    // Seven weekdays are charted even if some have no find, so the total decides whether there is
    // data.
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

QString monthSection(const FindStatistics &s)
{
    QString html = QStringLiteral("<section id=\"monate\"><h2>Funde pro Jahr und Monat</h2>");
    if (s.perMonth.empty())
        return html + noData() + QStringLiteral("</section>");
    // Months are numbered through as year * 12 + month, with month from 0, while firstMonth counts
    // from 1. If the list starts in May 2010, firstIndex is 24124 and June 2010 has index 1.
    const int firstIndex = s.firstYear * 12 + s.firstMonth - 1;
    auto finds = [&](int year, int month) -> qint64 {
        const qint64 i = qint64(year) * 12 + month - firstIndex;
        // The table shows whole years, so months before the first entry and after the last are
        // asked for too; they count as 0.
        return i >= 0 && i < qint64(s.perMonth.size()) ? s.perMonth[size_t(i)] : 0;
    };
    // The list is not empty here, which the dereference needs. Cells and legend both use this
    // maximum and the scale made from it.
    const qint64 most = *std::max_element(s.perMonth.begin(), s.perMonth.end());
    const FixedScale scale = linearScale(most);
    html += QStringLiteral("<div class=\"scroll\"><table class=\"months\"><tr><th>Jahr</th>");
    for (int m = 0; m < 12; ++m)
        html += QStringLiteral("<th>%1</th>").arg(monthName(m).left(3));
    html += QStringLiteral("<th>Summe</th></tr>");
    const std::vector<int> years = yearsWithFinds(s);
    for (int year : years) {
        html += QStringLiteral("<tr><th>%1</th>").arg(year);
        for (int m = 0; m < 12; ++m) {
            const qint64 n = finds(year, m);
            // A month without finds stays an empty cell, but its title still gives the figure.
            html += QStringLiteral("<td class=\"l%1\" title=\"%2 %3: %4\">%5</td>")
                        .arg(fixedShade(n, scale))
                        .arg(monthName(m))
                        .arg(year)
                        .arg(findsText(n), n ? numberText(n) : QString());
        }
        html += QStringLiteral("<th>%1</th></tr>").arg(numberText(s.perYear[size_t(year - s.firstYear)]));
    }
    html += QStringLiteral("</table></div>");
    // perYear covers the whole span, so fewer rows than entries means that years were left out.
    if (qsizetype(years.size()) < qsizetype(s.perYear.size()))
        html += QStringLiteral("<p class=\"note\">Jahre ohne Fund sind ausgelassen.</p>");
    return html + fixedLegend(QStringLiteral("Funde im Monat"), scale, most) + QStringLiteral("</section>");
}

QString calendarSection(const FindStatistics &s)
{
    QString html = QStringLiteral("<section id=\"kalender\" class=\"cal\"><h2>Kalender</h2>");
    if (s.perDay.empty())
        return html + noData() + QStringLiteral("</section>");
    std::map<qint64, qint64> findsOnDay;
    std::vector<qint64> counts;
    for (const DayFinds &d : s.perDay) {
        // The hint makes each insertion cheap while perDay ascends by date; in another order the
        // map would still be sorted, only built more slowly. Of two entries for one date the first
        // would stay.
        findsOnDay.emplace_hint(findsOnDay.end(), d.date.toJulianDay(), d.finds);
        counts.push_back(d.finds);
    }
    // Made from the days of all years, also those cut below, so that a shade means the same in
    // each calendar. `counts` is moved from and must not be used after this.
    const Shades shades(std::move(counts));
    std::vector<int> years = yearsWithFinds(s);
    // With 45 years the note names 5 and the erase drops the first 5, the oldest. The note has to
    // come before the erase, which shrinks the list, and end() - kMaxCalendarYears needs this
    // check of the size.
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

// Each day of the year shaded by in how many years it had a find: the days still open in a second round
// of the calendar are the pale ones. Four years and more share the darkest shade.
QString calendarDaySection(const FindStatistics &s)
{
    QString html =
        QStringLiteral("<section id=\"kalendertage\"><h2>Kalendertage: %1 von 366</h2>").arg(s.calendarDays);
    if (s.perDay.empty())
        return html + noData() + QStringLiteral("</section>");
    html += QStringLiteral("<div class=\"scroll\"><table class=\"grid\"><tr><th></th>");
    for (int d = 1; d <= 31; ++d)
        html += QStringLiteral("<th>%1</th>").arg(d);
    html += QStringLiteral("</tr>");
    // Without a result no cell is marked.
    const std::optional<ChallengeProgress> calendar = computeChallenge(s, "calendar");
    // The most years that one calendar day has, which the legend needs for its last range.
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
            // Each row has 31 columns, so shorter months are filled up with blank cells: two for
            // February, one for April.
            if (d >= length) {
                html += QStringLiteral("<td class=\"x\"></td>");
                continue;
            }
            const qint64 n = s.perCalendarDay[size_t(m)][size_t(d)];
            const int years = s.calendarDayYears[size_t(m)][size_t(d)];
            // The mark goes by finds, the shade by years. With 2 rounds done, a day of exactly 2
            // finds lacks its third and is marked, one of 3 is not; with no round done, the days
            // without a find are marked.
            const bool missing = calendar && n == calendar->rounds;
            // The shade stops at 4, while the title gives the true number of years. missClass()
            // follows the shade's class with no blank added here.
            html += QStringLiteral("<td class=\"l%1%2\" title=\"%3. %4: %5%6\"></td>")
                        .arg(std::min(years, 4))
                        .arg(missing ? missClass() : QString())
                        .arg(d + 1)
                        .arg(monthName(m),
                             n ? findsText(n) + QStringLiteral(" in ") + yearsText(years)
                               : QStringLiteral("kein Fund"),
                             missing ? missTitle(calendar->rounds) : QString());
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></div>");
    // Lists only the shades up to the highest in use: a maximum of 7 years gives 1, 2, 3 and a
    // last range of 4 to 7, a maximum of 2 gives 1 and 2.
    std::vector<ShadeRange> ranges;
    for (int shade = 1; shade <= std::min(maxYears, 4); ++shade)
        ranges.push_back({shade, shade, shade < 4 ? shade : maxYears});
    return html + shadeLegend(QStringLiteral("Jahre mit Fund"), QStringLiteral("0"), ranges) + missNote() +
           QStringLiteral("</section>");
}

QString milestoneSection(const FindStatistics &s)
{
    QString html = QStringLiteral("<section id=\"meilensteine\"><h2>Meilensteine</h2>");
    if (s.milestones.empty())
        return html + noData() + QStringLiteral("</section>");
    html += QStringLiteral("<ul class=\"ms\">");
    // milestoneCacheText() takes the index, not the milestone. Its result is put in without
    // escaping here, so it has to be markup already.
    for (size_t i = 0; i < s.milestones.size(); ++i)
        html += QStringLiteral("<li><b>%1.</b> %2%3</li>")
                    .arg(numberText(s.milestones[i].find), pageDate(s.milestones[i].date),
                         milestoneCacheText(s, i));
    return html + QStringLiteral("</ul></section>");
}
