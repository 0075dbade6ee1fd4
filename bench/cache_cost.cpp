// fundtage-cache-cost FILE [RUNS]
// fundtage-cache-cost FILE with|without
//
// What the cache of each find costs: the one pass over FILE with the cache rule and without it, RUNS times
// each (default 10), one after the other in turn so that both meet the same load, then the cache figures over
// one run's finds. Prints the median wall and processor time of each pass in seconds, their ratio, and the
// figures' and the page's maps' median in milliseconds: the work the cache figures and the maps add to a run,
// measured side by side in one process. With "with" or "without" it makes one pass only, so that the peak
// memory of either can be taken from outside (GNU time).

#include "analysis/CacheStatistics.h"
#include "analysis/ExportLines.h"
#include "analysis/Global_Unit.h"
#include "analysis/ReportView.h"
#include "analysis/Statistics.h"
#include "report/FindMap.h"

#include <QCoreApplication> // for QCoreApplication
#include <QElapsedTimer>    // for QElapsedTimer

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

struct Times
{
    std::vector<double> wall;
    std::vector<double> processor;
    static double median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

template <typename Work> void timed(Times &times, Work work)
{
    QElapsedTimer timer;
    const std::clock_t started = std::clock();
    timer.start();
    work();
    times.wall.push_back(double(timer.nsecsElapsed()) / 1e9);
    times.processor.push_back(double(std::clock() - started) / CLOCKS_PER_SEC);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fputs("Aufruf: fundtage-cache-cost DATEI [LÄUFE]\n", stderr);
        return 2;
    }
    const QString &file = args[1];
    if (args.size() > 2 && (args[2] == u"with" || args[2] == u"without")) {
        try {
            ExportLines::load(file, {},
                              args[2] == u"with" ? ExportLines::CacheRule::Read
                                                 : ExportLines::CacheRule::Skipped);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "fundtage-cache-cost: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 10;

    Times with, without;
    qsizetype finds = 0, findsWithout = 0, lines = 0, linesWithout = 0;
    try {
        for (int i = 0; i < runs; ++i) {
            timed(with, [&] {
                const ExportLines pass = ExportLines::load(file);
                finds = qsizetype(pass.finds().size());
                lines = pass.lineCount();
            });
            timed(without, [&] {
                const ExportLines pass = ExportLines::load(file, {}, ExportLines::CacheRule::Skipped);
                findsWithout = qsizetype(pass.finds().size());
                linesWithout = pass.lineCount();
            });
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fundtage-cache-cost: %s\n", e.what());
        return 1;
    }

    // Without the cache rule the pass must see what it sees with it, or the comparison weighs other work.
    if (finds != findsWithout || lines != linesWithout) {
        std::fprintf(stderr,
                     "fundtage-cache-cost: ohne Cache-Regel %lld Funde in %lld Zeilen statt %lld in %lld\n",
                     static_cast<long long>(findsWithout), static_cast<long long>(linesWithout),
                     static_cast<long long>(finds), static_cast<long long>(lines));
        return 1;
    }

    SharedState &state = globalState();
    state.createLists();
    ReportView view;
    const QString error = reportRun(state, view, file);
    if (!error.isNull() || !state.caches) {
        std::fprintf(stderr, "fundtage-cache-cost: %s\n", qPrintable(error));
        return 1;
    }
    const FindStatistics stats = computeStatistics(*state.DateList);
    Times figures, maps;
    for (int i = 0; i < std::max(runs, 5); ++i)
        timed(figures, [&] { computeCacheStatistics(*state.caches, stats); });
    // The page's maps, which alone of the page read each find's position.
    const FindStatistics withCaches = withCacheStatistics(stats, state.caches);
    for (int i = 0; i < std::max(runs, 5); ++i)
        timed(maps, [&] { mapSection(*withCaches.caches); });
    state.releaseLists();

    const double withCpu = Times::median(with.processor), withoutCpu = Times::median(without.processor);
    std::printf("with %.4f s (processor %.4f s), without %.4f s (processor %.4f s), processor ratio %.3f, "
                "figures %.3f ms, maps %.3f ms, %lld finds\n",
                Times::median(with.wall), withCpu, Times::median(without.wall), withoutCpu,
                withoutCpu > 0 ? withCpu / withoutCpu : 0.0, Times::median(figures.wall) * 1e3,
                Times::median(maps.wall) * 1e3, static_cast<long long>(finds));
    return 0;
}
