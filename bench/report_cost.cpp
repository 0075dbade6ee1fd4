// fundtage-report-cost FILE [REPEATS]
//
// One analysis run over FILE as the CLI makes it, then the statistics over its dates and the report page from
// them, each REPEATS times (default 20). Prints the median time of each in milliseconds, the time of the
// statistics' first computation (the one a CLI run makes, on memory not yet touched) and the page's size: the
// work that --stats and --html add to a run, without the noise of a process start on a busy machine.

#include "MedianMs.h"
#include "analysis/Global_Unit.h"
#include "analysis/ReportView.h"
#include "analysis/RunWarnings.h"
#include "analysis/Statistics.h"
#include "report/HtmlReport.h"
#include "report/RunSummary.h"

#include <QCoreApplication> // for QCoreApplication

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fputs("Aufruf: fundtage-report-cost DATEI [WIEDERHOLUNGEN]\n", stderr);
        return 2;
    }
    const int repeats = args.size() > 2 ? std::max(1, args[2].toInt()) : 20;

    SharedState &state = globalState();
    state.createLists();
    ReportView view;
    const QString error = reportRun(state, view, args[1]);
    if (!error.isNull()) {
        std::fprintf(stderr, "fundtage-report-cost: %s\n", qPrintable(error));
        return 1;
    }
    FindStatistics stats;
    const double firstMs = medianMs(1, [&] { stats = computeStatistics(*state.DateList); });
    const double statsMs = medianMs(repeats, [&] { stats = computeStatistics(*state.DateList); });
    const RunSummary summary = summaryOf(args[1], view, finderParts(state, view), state.facts);
    QByteArray page;
    const double pageMs = medianMs(repeats, [&] { page = htmlReport(summary, stats); });
    std::printf("statistics %.3f ms, page %.3f ms, page %lld bytes, %lld finds, first statistics %.3f ms\n",
                statsMs, pageMs, static_cast<long long>(page.size()), static_cast<long long>(stats.finds),
                firstMs);
    state.releaseLists();
    return 0;
}
