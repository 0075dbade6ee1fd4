#include "JsonReport.h"
#include "Options.h"
#include "TextReport.h"
#include "analysis/AnalysisRun.h"
#include "analysis/CacheStatistics.h"
#include "analysis/Global_Unit.h"
#include "analysis/ReportView.h"
#include "analysis/Statistics.h"
#include "analysis/Suggestions.h"
#include "platform/FailureMessage.h"
#include "platform/FileName.h"
#include "platform/RunError.h"
#include "platform/SystemReason.h"
#include "report/Figures.h"
#include "report/HtmlReport.h"
#include "report/ReportPieces.h"
#include "report/ReportWriter.h"
#include "report/RunSummary.h"

#include <QCoreApplication> // for QCoreApplication
#include <QStringList>      // for QStringList

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// The out-of-memory line, made before any run: where memory has run out, a message may find none to be made.
const QByteArray &outOfMemoryLine()
{
    static const QByteArray line =
        (QStringLiteral("fundtage-cli: ") + RunError::outOfMemory().message() + u'\n').toUtf8();
    return line;
}

void writeError(const QString &text) noexcept
{
    QByteArray bytes;
    try {
        bytes = (QStringLiteral("fundtage-cli: ") + text + u'\n').toUtf8();
    } catch (...) {
        bytes = outOfMemoryLine();
    }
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

// Writes to standard output, piece by piece, and flushes, so that a failure shows at the report it hit and
// not only when the process ends, which would be too late to say so.
Written writeOutput(const ReportPieces &report)
{
    int error = EBADF;
    if (!kStdoutClosed) {
        errno = 0;
        const bool written = report.write([](QByteArrayView bytes) {
            return std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
        });
        if (written && std::fflush(stdout) == 0)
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

// Memory set aside before a run, and given up once the run has run out of it: the report of what the run
// left and its message then still find room. Never touched, it costs no physical memory.
class MemoryReserve
{
public:
    MemoryReserve() { take(); }
    ~MemoryReserve() { release(); }
    MemoryReserve(const MemoryReserve &) = delete;
    MemoryReserve &operator=(const MemoryReserve &) = delete;

    void take()
    {
#ifdef Q_OS_UNIX
        // Mapped on its own: a block of malloc's, once freed, would raise malloc's threshold for mapping.
        if (!m_block) {
            void *block = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            m_block = block == MAP_FAILED ? nullptr : block;
        }
#else
        if (!m_block)
            m_block = std::malloc(kSize);
#endif
    }
    void release()
    {
#ifdef Q_OS_UNIX
        if (m_block)
            ::munmap(m_block, kSize);
#else
        std::free(m_block);
#endif
        m_block = nullptr;
    }

private:
    // Enough for the report of a run that ran out of memory while it read (a few labels), and small beside
    // what a run needs, which it takes from.
    static constexpr std::size_t kSize = std::size_t(4) << 20;
    void *m_block = nullptr;
};

int runProgram(int argc, char *argv[])
{
    const Options options = parseOptions(programArguments(argc, argv));
    switch (options.action) {
    case Options::Action::UsageError:
        return usageError(options.problem);
    case Options::Action::Help:
        return writeOutput(ReportPieces(usageText())) == Written::Yes ? 0 : 1;
    case Options::Action::Version:
        return writeOutput(ReportPieces(versionText())) == Written::Yes ? 0 : 1;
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

    // Read once, before the runs, whose figures they never change.
    const SuggestionSources suggestionSources = readSuggestionSources(options.suggestFiles, options.home);

    MemoryReserve reserve;
    SharedState &sessionState = globalState();
    sessionState.createLists();
    int status = 0;
    const bool html = !options.htmlPath.isEmpty();
    std::optional<ReportPieces> page;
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
        // Shared with the report, which makes its statistics from them as it is written.
        std::shared_ptr<const FindStatistics> figures;
        std::shared_ptr<const RunSuggestions> suggestions;
        // The run's boundary: whatever ends the run or what is computed from it (the statistics, the page)
        // ends up as the file's error.
        try {
            analysisRun(state, view, file);
            if (figuresShown) {
                figures = std::make_shared<const FindStatistics>(
                    withCacheStatistics(computeStatistics(*state.DateList), state.caches));
                if (!options.suggestFiles.isEmpty() && state.caches)
                    suggestions = std::make_shared<const RunSuggestions>(
                        suggestFor(file, suggestionSources, *figures, *state.caches));
                // The finds' caches are needed for nothing after their figures; the next run would drop
                // them. Given back now, they are not held beside the report.
                state.caches.reset();
            }
            if (last && html) {
                RunSummary summary = summaryOf(file, view, finderParts(state, view), state.facts);
                if (suggestions) {
                    summary.warnings += suggestions->warnings;
                    summary.suggestions = suggestions;
                }
                page = htmlPage(summary, *figures);
            }
        } catch (...) {
            error = failureMessage();
            figures.reset();
            suggestions.reset();
            page.reset(); // a failed last run writes no page
            reserve.release();
        }
        // The report of what the run left, also after an error: what was noticed until then may explain it.
        // Made where memory has run out, it may run out itself; then the reserve is given up, the figures
        // and the page are dropped, and the report is made again with the error, and at last of no more
        // than the file's name and the error.
        QStringList warnings;
        ReportPieces report;
        for (int attempt = 0;; ++attempt) {
            try {
                const ReportView nothingKnown;
                const ReportView &shown = attempt < 2 ? view : nothingKnown;
                warnings = attempt < 2 ? runWarnings(state.facts) : QStringList();
                if (attempt < 2 && suggestions)
                    warnings += suggestions->warnings;
                else if (attempt < 2 && !options.suggestFiles.isEmpty())
                    warnings += suggestionSources.warnings;
                if (options.json) {
                    report = jsonReport(file, shown, attempt < 2 ? finderParts(state, view) : FinderParts(),
                                        error, figures, warnings, attempt < 2 ? suggestions.get() : nullptr);
                } else {
                    report = textReport(file, shown, error, warnings);
                    if (options.stats && figures) {
                        report += '\n';
                        appendStatisticsText(report, figures);
                    }
                    if (!last)
                        report += '\n';
                }
                break;
            } catch (...) {
                if (error.isNull())
                    error = failureMessage();
                figures.reset();
                suggestions.reset();
                page.reset();
                reserve.release();
                report = ReportPieces();
                if (attempt == 2)
                    break;
            }
        }
        if (!error.isNull()) {
            writeError(error);
            status = 1;
        }
        for (const QString &warning : warnings)
            writeError(QStringLiteral("Hinweis: ") + warning);
        if (writeOutput(report) != Written::Yes)
            return 1;
        reserve.take();
    }
    if (page) {
        const QString error = writeReportFile(options.htmlPath, *page, WriteWait::UntilReaderOrSignal);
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
    outOfMemoryLine();
    // Beyond the runs only a report too large for the memory left can fail; it, too, gets its message.
    try {
        return runProgram(argc, argv);
    } catch (...) {
        writeError(failureMessage());
        return 1;
    }
}
