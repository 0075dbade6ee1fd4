#include "HtmlReport.h"

#include "CacheSections.h"
#include "ChallengeSections.h"
#include "DateSections.h"
#include "FindMap.h"
#include "Markup.h"
#include "PageStyle.h"
#include "SummarySections.h"
#include "analysis/CacheStatistics.h"
#include "analysis/Statistics.h"

#include <type_traits>

namespace {

// A section as the page walks them, whatever of the run it needs.
using PageSection = QString (*)(const RunSummary &run, const FindStatistics &stats);

// A section function of any of the shapes below as a PageSection; one of the cache figures gives no section
// for a run that did not read the caches.
template <auto write> QString sectionOf(const RunSummary &run, const FindStatistics &stats)
{
    using Write = decltype(write);
    if constexpr (std::is_invocable_v<Write, const RunSummary &, const FindStatistics &>) {
        return write(run, stats);
    } else if constexpr (std::is_invocable_v<Write, const RunSummary &>) {
        return write(run);
    } else if constexpr (std::is_invocable_v<Write, const FindStatistics &>) {
        return write(stats);
    } else if constexpr (std::is_invocable_v<Write, const CacheStatistics &>) {
        return stats.caches ? write(*stats.caches) : QString();
    } else {
        return stats.caches ? write(stats, *stats.caches) : QString();
    }
}

// The page's sections in their order, each with the id it carries: a new section is a function in the file of
// its group and an entry here.
constexpr PageSection kPageSections[] = {
    sectionOf<warningsSection>,     // #hinweise
    sectionOf<factsSection>,        // #zusammenfassung
    sectionOf<challengeSection>,    // #herausforderungen
    sectionOf<distributionSection>, // #verteilung
    sectionOf<yearSection>,         // #jahre
    sectionOf<weekdaySection>,      // #wochentage
    sectionOf<monthSection>,        // #monate
    sectionOf<calendarSection>,     // #kalender
    sectionOf<calendarDaySection>,  // #kalendertage
    sectionOf<milestoneSection>,    // #meilensteine
    sectionOf<dtSection>,           // #dt
    sectionOf<cacheTypeSection>,    // #cachetypen
    sectionOf<containerSection>,    // #behaelter
    sectionOf<countrySection>,      // #laender
    sectionOf<mapSection>,          // #karten
    sectionOf<hiddenSection>,       // #versteckmonate
    sectionOf<ownerSection>,        // #besitzer
    sectionOf<extremeSection>,      // #extreme
};

} // namespace

QByteArray htmlReport(const RunSummary &run, const FindStatistics &stats)
{
    QString html;
    html.reserve(1 << 20);
    const QString &named = run.finderName.isEmpty() ? run.finderId : run.finderName;
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"/>"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>"
                           "<title>Fundtage: %1</title><style>\n")
                .arg(esc(named));
    html += QString::fromUtf16(kPageStyle);
    html += QStringLiteral("</style></head><body>") + heading(run) +
            QStringLiteral("<p class=\"sub\">%1</p>").arg(esc(run.queryName));
    for (const PageSection write : kPageSections)
        html += write(run, stats);
    html += QStringLiteral("</body></html>\n");
    return html.toUtf8();
}
