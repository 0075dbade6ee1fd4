/*
 * Builds the page's section on the challenges, and small pieces of markup for use in other
 * sections too: the link to a cache and the mark for what the next round needs. For each challenge
 * challengeSection() writes a heading, a bar, the missing cells and, if the run has suggestions,
 * the caches proposed for them, with the best candidates ahead of all challenges. items(),
 * listed() and bar() take texts that are already escaped, whereas cellText() returns plain text
 * that its callers escape.
 */
#include "ChallengeSections.h"

#include "CacheNames.h"
#include "ChallengeFigures.h"
#include "Figures.h"
#include "Markup.h"
#include "RunSummary.h"
#include "SuggestionFigures.h"
#include "analysis/Challenges.h"
#include "analysis/Statistics.h"
#include "analysis/Suggestions.h"

#include <QStringList> // for QStringList
#include <QUrl>        // for QUrl

#include <algorithm>

namespace {

QString items(const QStringList &escaped)
{
    // Each item whole on its line: a browser would break "2001-10" at its hyphen.
    return QStringLiteral("<span class=\"nw\">") +
           escaped.join(QStringLiteral("</span>, <span class=\"nw\">")) + QStringLiteral("</span>");
}

// A list of which the first kMissingNamed entries stand in the text, and all of them behind a <details>.
QString listed(const QString &lead, const QStringList &escaped)
{
    QString html = QStringLiteral("<p class=\"note\">%1 %2").arg(lead, items(escaped.mid(0, kMissingNamed)));
    if (escaped.size() <= kMissingNamed)
        return html + QStringLiteral("</p>");
    html += QStringLiteral(" und %1 weitere</p>").arg(numberText(escaped.size() - kMissingNamed));
    // The hidden part repeats the first entries: of 30 missing, 24 stand in the text and all 30
    // behind the summary.
    return html +
           QStringLiteral("<details><summary>alle %1 zeigen</summary><p class=\"note\">%2</p></details>")
               .arg(numberText(escaped.size()), items(escaped));
}

QString bar(const QString &label, qint64 done, qint64 all)
{
    // min() keeps the bar within its 300 units, and the check avoids dividing by 0. The fraction
    // is cut off: 57 of 81 gives 211.
    const int width = all > 0 ? int(double(std::min(done, all)) / double(all) * 300) : 0;
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 300 14\" width=\"300\" "
                          "height=\"14\" role=\"img\" aria-label=\"%1\"><title>%1</title><rect class=\"h0\" "
                          "width=\"300\" height=\"14\"/><rect class=\"b\" width=\"%2\" height=\"14\"/></svg>")
        .arg(label)
        .arg(width);
}

// A cell of a challenge as the page names it: a month "Mai 2000", a day of the year "29.02.", a type in
// German; the JSON and the text block keep the key.
QString cellText(const ChallengeProgress &p, qsizetype cell)
{
    const QString &key = p.cells[size_t(cell)].key;
    const QLatin1String id(p.challenge->id);
    // "2000-05" becomes 2000 * 12 + 5 - 1 = 24004, the month number pageMonth() takes. A key of
    // another length, such as "10000-01", is shown as it is.
    if (id == QLatin1String("jasmer") && key.size() == 7)
        return pageMonth(key.left(4).toInt() * 12 + key.mid(5).toInt() - 1);
    if (id == QLatin1String("calendar") && key.size() == 5)
        return key.mid(3) + u'.' + key.left(2) + u'.';
    if (id == QLatin1String("types"))
        return cacheTypeInGerman(key);
    return key;
}

// A candidate as the page names it: its code as a link, its name and what it is.
QString candidate(const Suggestions &s, qsizetype k)
{
    const QString text = candidateText(s, k);
    const QString &code = s.candidates[size_t(k)].cache.code;
    // candidateText() is taken to begin with the code: that many characters are cut off and
    // replaced by the link, and the rest is escaped.
    return cacheLink(code) + esc(text.mid(code.size()));
}

QString bestCandidates(const RunSuggestions &run)
{
    const Suggestions &s = run.suggestions;
    if (s.best.empty())
        return QString();
    QString html = QStringLiteral("<h3 class=\"best\">Die besten Kandidaten</h3><ol class=\"candidates\">");
    for (const Suggestions::Best &best : s.best) {
        QStringList fills;
        for (const Suggestions::Fill &fill : best.fills) {
            const ChallengeProgress &p = run.challenges[size_t(fill.challenge)];
            // Only the part of the caption before its first colon is used; a caption without one
            // stays whole.
            fills.append(esc(QString::fromUtf16(p.challenge->caption).section(u':', 0, 0) + u' ' +
                             cellText(p, fill.cell)));
        }
        html += QStringLiteral("<li>%1 – füllt %2</li>").arg(candidate(s, best.candidate), items(fills));
    }
    return html + QStringLiteral("</ol>");
}

// The caches suggested for a challenge's missing cells, a line per cell.
QString cellCandidates(const RunSuggestions &run, qsizetype challenge)
{
    const Suggestions &s = run.suggestions;
    // Searched for by number: an entry's place in s.challenges need not be the challenge's number,
    // and a challenge may have no entry.
    const auto forChallenge = std::find_if(s.challenges.begin(), s.challenges.end(),
                                           [&](const auto &c) { return c.challenge == challenge; });
    if (forChallenge == s.challenges.end() || forChallenge->cells.empty())
        return QString();
    const ChallengeProgress &p = run.challenges[size_t(challenge)];
    QStringList lines;
    for (const Suggestions::CellCandidates &cell : forChallenge->cells) {
        QStringList caches;
        for (const qsizetype k : cell.candidates)
            caches.append(candidate(s, k));
        lines.append(QStringLiteral("<li><span class=\"nw\">%1</span>: %2</li>")
                         .arg(esc(cellText(p, cell.cell)), caches.join(QStringLiteral("; "))));
    }
    const QString list = QStringLiteral("<ul class=\"candidates\">%1</ul>");
    QString html = QStringLiteral("<p class=\"note\">Vorschläge:</p>") +
                   list.arg(lines.mid(0, kMissingNamed).join(QString()));
    if (lines.size() > kMissingNamed)
        html += QStringLiteral("<details><summary>alle %1 zeigen</summary>%2</details>")
                    .arg(numberText(lines.size()), list.arg(lines.join(QString())));
    return html;
}

} // namespace

QString cacheLink(const QString &code)
{
    // Without a code there is no page to lead to, so no link is written.
    if (code.isEmpty())
        return esc(code);
    // The code is percent-encoded for the address and escaped for the text. Both go in with one
    // arg() call: an encoded "/" reads "%2F", in which a second call would find the placeholder
    // %2.
    return QStringLiteral(
               "<a href=\"https://coord.info/%1\" target=\"_blank\" rel=\"noopener noreferrer\">%2</a>")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(code)), esc(code));
}

QString missClass()
{
    // The leading space lets it follow another class name within the same attribute, as in "l3
    // miss".
    return QStringLiteral(" miss");
}

QString missTitle(qint64 rounds)
{
    // `rounds` counts the full ones, so with 2 done the title speaks of the third. The dash in
    // front joins it to the text before it.
    return QStringLiteral(" – fehlt für die %1. Runde").arg(numberText(rounds + 1));
}

QString missNote()
{
    return QStringLiteral(
        "<p class=\"note\"><span class=\"misskey\"></span> Umrandet: was die nächste Runde der "
        "Herausforderung noch braucht.</p>");
}

QString challengeSection(const RunSummary &run, const FindStatistics &stats)
{
    const RunSuggestions *suggestions = run.suggestions.get();
    // Computed here only when there are no suggestions. `computed` is a named variable because
    // `challenges` refers to it. With suggestions their own list is used, as the challenge and
    // cell numbers in them are places in that list.
    const std::vector<ChallengeProgress> computed =
        suggestions ? std::vector<ChallengeProgress>() : computeChallenges(stats);
    const std::vector<ChallengeProgress> &challenges = suggestions ? suggestions->challenges : computed;
    QString html = suggestions ? bestCandidates(*suggestions) : QString();
    for (size_t i = 0; i < challenges.size(); ++i) {
        const ChallengeProgress &p = challenges[i];
        const QString title =
            esc(QString::fromUtf16(p.challenge->caption)) + QStringLiteral(": ") + roundsText(p);
        html += QStringLiteral("<h3 class=\"challenge\">%1</h3>").arg(title) +
                bar(title, qint64(p.done), qint64(p.cells.size()));
        QStringList missing;
        for (const qsizetype cell : p.missing)
            missing.append(esc(cellText(p, cell)));
        if (!missing.isEmpty())
            html += listed(QStringLiteral("Es fehlen:"), missing);
        if (suggestions)
            html += cellCandidates(*suggestions, qsizetype(i));
    }
    html += QStringLiteral("<p>Längste Serie: %1<br/>Aktuelle Serie: %2</p>")
                .arg(stats.longestStreak ? daysText(stats.longestStreak->days) : QStringLiteral("–"),
                     stats.currentStreak ? daysText(stats.currentStreak->days) : QStringLiteral("–"));
    return section("herausforderungen", QStringLiteral("Herausforderungen"), html);
}
