#include "JsonReport.h"
#include "Options.h"
#include "TextReport.h"
#include "analysis/AnalysisRun.h"
#include "analysis/CacheStatistics.h"
#include "analysis/Global_Unit.h"
#include "analysis/ReportView.h"
#include "analysis/Statistics.h"
#include "platform/FailureMessage.h"
#include "platform/FileName.h"
#include "platform/SystemReason.h"
#include "report/Figures.h"
#include "report/HtmlReport.h"
#include "report/ReportWriter.h"
#include "report/RunSummary.h"

#include <QCoreApplication> // for QCoreApplication
#include <QStringList>      // for QStringList

#include <cerrno>
#include <cstdio>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

void writeError(const QString &text)
{
    const QByteArray bytes = (QStringLiteral("fundtage-cli: ") + text + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

int usageError(const QString &problem)
{
    writeError(problem);
    const QByteArray usage = usageText();
    std::fwrite(usage.constData(), 1, size_t(usage.size()), stderr);
    return 2;
}

enum class Written { Yes, Failed, ReaderGone };

// Started with standard output closed, the next file opened takes its number; what went to standard output
// would land in that file. Asked before anything is opened.
bool stdoutClosedAtStart()
{
#ifdef Q_OS_UNIX
    return fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF;
#else
    return false;
#endif
}

const bool kStdoutClosed = stdoutClosedAtStart();

// Writes to standard output and flushes, so that a failure shows at the report it hit and not only when the
// process ends, which would be too late to say so.
Written writeOutput(const QByteArray &bytes)
{
    int error = EBADF;
    if (!kStdoutClosed) {
        errno = 0;
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) &&
            std::fflush(stdout) == 0)
            return Written::Yes;
        error = errno;
    }
    // The reader of a pipe has gone (`| head -1`): it wanted no more, so nothing needs saying. Unless SIGPIPE
    // is ignored, the signal has already ended the process as quietly.
    if (error == EPIPE)
        return Written::ReaderGone;
    writeError(QStringLiteral("Die Ausgabe lässt sich nicht schreiben: %1.").arg(writeFailureReason(error)));
    return Written::Failed;
}

int runProgram(int argc, char *argv[])
{
    const Options options = parseOptions(programArguments(argc, argv));
    switch (options.action) {
    case Options::Action::UsageError:
        return usageError(options.problem);
    case Options::Action::Help:
        return writeOutput(usageText()) == Written::Yes ? 0 : 1;
    case Options::Action::Version:
        return writeOutput(versionText()) == Written::Yes ? 0 : 1;
    case Options::Action::Run:
        break;
    }
    // Refused before any run: the page would replace the export it is made from.
    if (!options.htmlPath.isEmpty()) {
        const QString refused = reportOverwritesInput(options.htmlPath, options.files);
        if (!refused.isNull()) {
            writeError(refused);
            return 2;
        }
    }

    SharedState &sessionState = globalState();
    sessionState.createLists();
    int status = 0;
    const bool html = !options.htmlPath.isEmpty();
    QByteArray page;
    for (const QString &file : options.files) {
        SharedState ownState;
        SharedState &state = options.independent ? ownState : sessionState;
        if (options.independent)
            ownState.createLists();
        ReportView view;
        const bool last = &file == &options.files.last();
        const bool figuresShown = options.json || options.stats || (last && html);
        state.readCaches = figuresShown;
        QString error;
        std::optional<FindStatistics> figures;
        // The run's boundary: whatever ends the run or what is computed from it (the statistics, the page)
        // ends up as the file's error.
        try {
            analysisRun(state, view, file);
            if (figuresShown) {
                figures = withCacheStatistics(computeStatistics(*state.DateList), state.caches);
                // The finds' caches are needed for nothing after their figures; the next run would drop
                // them. Given back now, they are not held beside the report.
                state.caches.reset();
            }
            if (last && html)
                page = htmlReport(summaryOf(file, view, finderParts(state, view), state.facts), *figures);
        } catch (...) {
            error = failureMessage();
            figures.reset();
            page = QByteArray(); // a failed last run writes no page
        }
        if (!error.isNull()) {
            writeError(error);
            status = 1;
        }
        // Also after an error: what was noticed until then may explain it.
        const QStringList warnings = runWarnings(state.facts);
        for (const QString &warning : warnings)
            writeError(QStringLiteral("Hinweis: ") + warning);
        QByteArray report;
        if (options.json) {
            report = jsonReport(file, view, finderParts(state, view), error, figures ? &*figures : nullptr,
                                warnings);
        } else {
            report = textReport(file, view, error, warnings);
            if (options.stats && figures)
                report += '\n' + statisticsText(*figures);
            if (!last)
                report += '\n';
        }
        if (writeOutput(report) != Written::Yes)
            return 1;
    }
    if (!page.isNull()) {
        const QString error = writeReportFile(options.htmlPath, page);
        if (!error.isNull()) {
            writeError(error);
            status = 1;
        }
    }
    sessionState.releaseLists();
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Beyond the runs only a report too large for the memory left can fail; it, too, gets its message.
    try {
        return runProgram(argc, argv);
    } catch (...) {
        writeError(failureMessage());
        return 1;
    }
}
