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

#include <QRegularExpression> // for QRegularExpression

#include <type_traits>
#include <vector>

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
// its group and an entry here. The table of contents follows the first `kBeforeContents` of them.
constexpr PageSection kPageSections[] = {
    sectionOf<warningsSection>,     // #hinweise
    sectionOf<glanceSection>,       // #ueberblick
    sectionOf<challengeSection>,    // #herausforderungen
    sectionOf<factsSection>,        // #zusammenfassung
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
constexpr size_t kBeforeContents = 2;

// A link to each section after the table of contents, with the section's heading as its text.
QString contents(const std::vector<QString> &sections)
{
    static const QRegularExpression head(QStringLiteral("^<section id=\"([^\"]+)\"[^>]*><h2>(.*?)</h2>"));
    QString html = QStringLiteral("<nav id=\"inhalt\" aria-labelledby=\"inhalt-titel\"><h2 "
                                  "id=\"inhalt-titel\">Inhalt</h2><ol>");
    for (const QString &s : sections) {
        const QRegularExpressionMatch m = head.match(s);
        if (m.hasMatch())
            html += QStringLiteral("<li><a href=\"#%1\">%2</a></li>").arg(m.captured(1), m.captured(2));
    }
    return html + QStringLiteral("</ol></nav>");
}

// `html` as UTF-8 at the end of `page`, converted a piece at a time into bytes of the room they need.
void appendUtf8(ReportPieces &page, QStringView html)
{
    QByteArray bytes;
    bytes.reserve(html.size()); // at least a byte per character; the page is nearly all ASCII
    ReportPieces::eachPiece(html, [&bytes](QStringView piece) {
        bytes += piece.toUtf8();
        return true;
    });
    page += std::move(bytes);
}

} // namespace

ReportPieces htmlPage(const RunSummary &run, const FindStatistics &stats)
{
    ReportPieces page;
    QString html;
    html.reserve(1 << 20);
    const QString &named = run.finderName.isEmpty() ? run.finderId : run.finderName;
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"/>"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>"
                           "<title>Fundtage: %1</title><style>\n")
                .arg(isolatedText(named));
    html += QString::fromUtf16(kPageStyle);
    html += QStringLiteral("</style></head><body>");
    appendHeading(html, page, run);
    std::vector<QString> sections;
    for (const PageSection write : kPageSections)
        sections.push_back(write(run, stats));
    // Each section goes into the page as UTF-8 and is given up then: the page is held neither once more
    // as one text nor, through QString::toUtf8(), in room for three bytes per character (a map of a million
    // finds: 50 MB of text, 77 MB of room).
    for (size_t i = 0; i < sections.size(); ++i) {
        if (i == kBeforeContents)
            html += contents({sections.begin() + qsizetype(i), sections.end()});
        html += sections[i];
        sections[i] = QString();
        appendUtf8(page, html);
        html.resize(0);
    }
    html += QStringLiteral("</body></html>\n");
    appendUtf8(page, html);
    return page;
}

QByteArray htmlReport(const RunSummary &run, const FindStatistics &stats)
{
    return htmlPage(run, stats).whole();
}
