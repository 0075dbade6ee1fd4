// fundtage-challenge-cost FILE LISTING [REPEATS]
//
// What the challenges and the suggestions add to a run, measured inside one process as report_cost.cpp
// measures the statistics. FILE is a finds export, LISTING a listing of caches (a pocket query). Each step is
// made REPEATS times (default 11) and its median printed in milliseconds:
// - the work of a --json run over FILE: the analysis, the statistics with the cache figures and the JSON
//   report;
// - what of it the challenges are: the first letter of every found cache's name (the one pass over the
//   finds that they add to the cache figures) and the challenges' figure;
// - one listing: reading LISTING and suggesting its caches for FILE's challenges, with a home.

#include "MedianMs.h"
#include "analysis/CacheLines.h"
#include "analysis/CacheStatistics.h"
#include "analysis/Challenges.h"
#include "analysis/Global_Unit.h"
#include "analysis/ReportView.h"
#include "analysis/RunWarnings.h"
#include "analysis/Statistics.h"
#include "analysis/Suggestions.h"
#include "cli/JsonReport.h"
#include "report/ChallengeFigures.h"
#include "report/RunSummary.h"

#include <QCoreApplication> // for QCoreApplication

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fputs("Aufruf: fundtage-challenge-cost DATEI VORSCHLAGSDATEI [WIEDERHOLUNGEN]\n", stderr);
        return 2;
    }
    const int repeats = args.size() > 3 ? std::max(1, args[3].toInt()) : 11;

    FindStatistics stats;
    std::shared_ptr<const CacheLines> caches;
    QByteArray json;
    QString error;
    const double runMs = medianMs(repeats, [&] {
        SharedState state;
        state.createLists();
        ReportView view;
        error = reportRun(state, view, args[1]);
        if (!error.isNull())
            return;
        stats = withCacheStatistics(computeStatistics(*state.DateList), state.caches);
        caches = state.caches;
        json = jsonReport(args[1], view, finderParts(state, view), error,
                          std::shared_ptr<const FindStatistics>(std::shared_ptr<void>(), &stats),
                          runWarnings(state.facts))
                   .whole();
        state.releaseLists();
    });
    if (!error.isNull() || !caches) {
        std::fprintf(stderr, "fundtage-challenge-cost: %s\n", qPrintable(error));
        return 1;
    }
    qint64 lettered = 0;
    const double initialsMs = medianMs(repeats, [&] {
        lettered = 0;
        QByteArray whole;
        for (qsizetype i = 0; i < caches->findCount(); ++i) {
            const qint32 cache = caches->find(i).cache;
            if (cache < 0)
                continue;
            int letter = nameInitialOfBytes(caches->nameBytes(cache, whole));
            if (letter == kDecodeName)
                letter = nameInitial(caches->name(cache));
            lettered += letter >= 0 ? 1 : 0;
        }
    });
    FigureValue figure;
    const double figureMs = medianMs(repeats, [&] { figure = challengesFigure(stats); });

    RunSuggestions suggestions;
    const double listingMs = medianMs(repeats, [&] {
        const SuggestionSources sources = readSuggestionSources({args[2]}, Home{50.11, 8.68});
        suggestions = suggestFor(args[1], sources, stats, *caches);
    });
    const double challengesMs = initialsMs + figureMs;
    std::printf("json run %.3f ms (%lld bytes), challenges %.3f ms (initials %.3f, figure %.3f) = %.2f %%, "
                "%lld finds (%lld with a lettered name); listing %.3f ms, %lld candidates, %lld best\n",
                runMs, static_cast<long long>(json.size()), challengesMs, initialsMs, figureMs,
                100 * challengesMs / runMs, static_cast<long long>(stats.finds),
                static_cast<long long>(lettered), listingMs,
                static_cast<long long>(suggestions.suggestions.candidates.size()),
                static_cast<long long>(suggestions.suggestions.best.size()));
    return 0;
}
