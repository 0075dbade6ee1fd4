/*
 * Checks a whole analysis run from the outside: which window operations it makes and in what
 * order, what it leaves in the shared state, and which message a failure gives. The sequence tests
 * run one file twice over a single SharedState and compare the second run's log, so anything left
 * over from the first run shows up in it. The failure and result tests drive RunFixture and read
 * labels, panes and state afterwards. The last group throws from inside a view callback and
 * expects reportRun() to return a message where analysisRun() would let the exception out. The
 * lists of a SharedState have to be created before a run uses it.
 */
#include "GpxFixture.h"
#include "analysis/AnalysisRun.h"
#include "platform/RunError.h"
#include "platform/TStringList.h"

#include <QDir> // for QDir

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>

using Label = RunView::Label;
using Pane = RunView::Pane;

namespace {

// Writes down every window operation in the order the run makes it.
class RecordingView : public RunView
{
public:
    // Holds a reference, so the state has to outlive the view; its DateList must exist by the time
    // a pane is cleared.
    explicit RecordingView(const SharedState &state) : m_state(state) {}

    void setLabel(Label label, const QString &text) override
    {
        log.append(QStringLiteral("label %1 '%2'").arg(labelName(label), text));
    }
    void clearPane(Pane pane) override
    {
        // The dates are emptied before the panes are.
        log.append(QStringLiteral("clear %1 (dates %2)").arg(paneName(pane)).arg(m_state.DateList->Count()));
        // Starts the count again, so that paneLineCount() answers as a real emptied pane would.
        m_lines[int(pane)] = 0;
    }
    // A batch makes one log entry with its lines joined by '|', so lines handed over together can
    // be told from the same lines appended singly.
    void appendLines(Pane pane, const TStringList &lines) override
    {
        QStringList all;
        for (qsizetype i = 0; i < lines.Count(); ++i)
            all.append(lines.Strings(i));
        log.append(QStringLiteral("batch %1 [%2]").arg(paneName(pane), all.join(u'|')));
        m_lines[int(pane)] += lines.Count();
    }
    void appendLine(Pane pane, const QString &line) override
    {
        log.append(QStringLiteral("line %1 '%2'").arg(paneName(pane), line));
        ++m_lines[int(pane)];
    }
    qsizetype paneLineCount(Pane pane) const override { return m_lines[int(pane)]; }
    void processMessages(MessagePoint point) override
    {
        // Indexed by the enumerator's value, so the names must stand in the order of MessagePoint,
        // and a further enumerator needs an entry here.
        static const char *const names[] = {"AfterFinder", "AfterDate", "AfterFindCount"};
        log.append(QStringLiteral("messages %1").arg(QLatin1StringView(names[int(point)])));
    }

    QStringList log;

private:
    const SharedState &m_state;
    // One count per pane, indexed by the value of Pane, which therefore has to stay within 0 to 2.
    qsizetype m_lines[3] = {};
};

// The first five entries of every expected log: the line count goes to '0' and the other labels to
// empty, before any pane is cleared.
const QStringList kReset{u"label lblAnzZeilen '0'"_qs, u"label lblPQ ''"_qs, u"label lblFinder ''"_qs,
                         u"label lblAnz ''"_qs, u"label lblTage ''"_qs};

// The three clear entries in pane order. The argument is the number of dates the state still holds
// at that moment; 0 proves that the dates of the run before were dropped first.
QStringList clears(int dates)
{
    QStringList out;
    for (int pane = 1; pane <= 3; ++pane)
        out.append(QStringLiteral("clear RichEdit%1 (dates %2)").arg(pane).arg(dates));
    return out;
}

// Runs the file twice through one state and returns what the second run did.
QStringList secondRun(const TempFile &file, QString *error = nullptr)
{
    SharedState state;
    state.createLists();
    RecordingView first(state);
    // A file that fails does so in the first run too; that error is swallowed so that the second
    // run, the one under test, still takes place.
    try {
        analysisRun(state, first, file.path());
    } catch (const RunError &) {
    }
    // A view of its own keeps the first run's entries out of the returned log.
    RecordingView view(state);
    try {
        analysisRun(state, view, file.path());
    } catch (const RunError &e) {
        // Set only on failure: after a run that succeeds the caller's string is as it was. A
        // caller that passes no string does not learn of the error.
        if (error)
            *error = e.message();
    }
    return view.log;
}

TEST(AnalysisRunSequence, ShowsEachValueWhenItIsKnown)
{
    // The header has 10 lines and each log 6, hence 10 + 3 * 6 = 28. The dates are out of order on
    // purpose: the first pane must get them sorted, with the repeated day kept twice.
    const QStringList lines = gpx::header() + gpx::log(u"2024-03-02T10:00:00Z"_qs) +
                              gpx::log(u"2024-03-01T08:00:00Z"_qs) + gpx::log(u"2024-03-02T12:00:00Z"_qs);
    // The last pane pairs a number of finds with the number of days that had it: 2024-03-01 has
    // one find and 2024-03-02 has two, which gives '1 1' and '2 1', and two days in all.
    const QStringList expected = kReset + clears(0) +
                                 QStringList{
                                     u"label lblAnzZeilen '28'"_qs,
                                     u"label lblPQ 'Meine Funde'"_qs,
                                     u"label lblFinder '4711 - Hans'"_qs,
                                     u"messages AfterFinder"_qs,
                                     u"messages AfterDate"_qs,
                                     u"messages AfterDate"_qs,
                                     u"messages AfterDate"_qs,
                                     u"batch RichEdit1 [2024-03-01|2024-03-02|2024-03-02]"_qs,
                                     u"label lblAnz '3'"_qs,
                                     u"messages AfterFindCount"_qs,
                                     u"batch RichEdit2 [2024-03-01\t1|2024-03-02\t2]"_qs,
                                     u"line RichEdit3 '1\t1'"_qs,
                                     u"line RichEdit3 '2\t1'"_qs,
                                     u"label lblTage '2'"_qs,
                                 };
    EXPECT_EQ(secondRun(TempFile(gpx::bytes(lines))), expected);
}

TEST(AnalysisRunSequence, AFileWithFewerThanThreeLinesStopsAfterTheLineCount)
{
    const TempFile file("<gpx>\n</gpx>\n");
    QString error;
    EXPECT_EQ(secondRun(file, &error), kReset + clears(0) + QStringList{u"label lblAnzZeilen '2'"_qs});
    // The third line, index 2, is the first one missing from a file of two. The line count is
    // already shown by then, but no later label is.
    EXPECT_EQ(error, RunError::index(2, 2, file.path()).message());
}

TEST(AnalysisRunSequence, ALogStartInTheLastTwoLinesStopsTheScan)
{
    // 10 header lines and 6 of the first log put the second log's start at index 16 and its date
    // at 17, the last of 18 lines. The line two after the start would be index 18, which is the
    // index the error names. Only the complete log gets its AfterDate entry.
    const QStringList lines =
        gpx::header() + gpx::log(u"2024-03-01T1"_qs) +
        QStringList{u"<groundspeak:log id=\"2\">"_qs, gpx::dateLine(u"2024-03-02T1"_qs)};
    const TempFile file(gpx::bytes(lines));
    QString error;
    const QStringList log = secondRun(file, &error);
    // The first run's date is gone before the panes are emptied; the second run adds it again, then fails.
    const QStringList expected = kReset + clears(0) +
                                 QStringList{u"label lblAnzZeilen '18'"_qs, u"label lblPQ 'Meine Funde'"_qs,
                                             u"label lblFinder '4711 - Hans'"_qs, u"messages AfterFinder"_qs,
                                             u"messages AfterDate"_qs};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(error, RunError::index(18, 18, file.path()).message());
}

TEST(AnalysisRunFailures, AFileThatCannotBeOpenedLeavesTheEarlierLines)
{
    RunFixture f;
    f.run(gpx::bytes(gpx::header() + gpx::log(u"2024-03-01T1"_qs)));
    ASSERT_TRUE(f.error.isNull());
    const QString missing = QDir::temp().filePath(u"fundtage-missing.gpx"_qs);
    // The same fixture runs again, so the state still carries the results of the successful run.
    f.runPath(missing);
    // The open error's own words, whatever the reason it gives.
    EXPECT_TRUE(f.error.startsWith(RunError::fileOpen(missing, QString()).message().chopped(1)))
        << f.error.toStdString();
    // The label was reset before the file was opened, while the state's LineCount keeps the
    // earlier 10 + 6 = 16. Label and state therefore differ after a failed open.
    EXPECT_EQ(f.label(Label::lblAnzZeilen), u"0"_qs);
    EXPECT_EQ(f.state.LineCount, 16);
    EXPECT_EQ(f.state.LineList->Count(), 1); // the per-day line of the earlier run
    EXPECT_EQ(f.state.DateList->Count(), 0);
    for (const Pane pane : {Pane::RichEdit1, Pane::RichEdit2, Pane::RichEdit3})
        EXPECT_TRUE(f.pane(pane).isEmpty());
}

TEST(AnalysisRunFailures, AWholeFileOnOneLineIsTooShort)
{
    RunFixture f;
    // With every line break turned into a space the text is a single line, so index 2 is asked for
    // where the count is 1.
    f.run(gpx::bytes(gpx::header() + gpx::log(u"2024-03-01T1"_qs)).replace('\n', ' '));
    EXPECT_EQ(f.label(Label::lblAnzZeilen), u"1"_qs);
    EXPECT_EQ(f.error, RunError::index(2, 1, f.path).message());
    EXPECT_TRUE(f.label(Label::lblPQ).isEmpty());
}

TEST(AnalysisRunResults, NoFindGivesEmptyPanesAndZeroCounts)
{
    RunFixture f;
    // The log is complete and has a date, but its type is not a find, so it must add neither a
    // date nor a day.
    f.run(gpx::bytes(gpx::header() + gpx::log(u"2024-03-01T1"_qs, u"Write note"_qs)));
    ASSERT_TRUE(f.error.isNull());
    EXPECT_EQ(f.label(Label::lblAnz), u"0"_qs);
    EXPECT_EQ(f.label(Label::lblTage), u"0"_qs);
    for (const Pane pane : {Pane::RichEdit1, Pane::RichEdit2, Pane::RichEdit3})
        EXPECT_TRUE(f.pane(pane).isEmpty());
}

TEST(AnalysisRunResults, TheSecondFileReplacesEverythingButAKeptFinder)
{
    RunFixture f;
    f.run(gpx::bytes(gpx::header() + gpx::log(u"2024-03-01T1"_qs) + gpx::log(u"2024-03-01T2"_qs)));
    // Dropping the finder line leaves 5 of the log's 6 lines, so the second file has 10 + 5 = 15.
    QStringList second = gpx::header(u"<name>Zweite</name>"_qs);
    for (const QString &line : gpx::log(u"2025-01-01T1"_qs)) {
        if (!line.contains(u"finder"))
            second.append(line);
    }
    f.run(gpx::bytes(second));
    ASSERT_TRUE(f.error.isNull());
    EXPECT_EQ(f.label(Label::lblAnzZeilen), u"15"_qs);
    EXPECT_EQ(f.label(Label::lblPQ), u"Zweite"_qs);
    // Each run blanks this label at its start, so the name seen here comes from the state, which
    // keeps the finder when a file names none.
    EXPECT_EQ(f.label(Label::lblFinder), u"4711 - Hans"_qs);
    // The first file had two finds on one day; a count of 1 shows that nothing is added up across
    // runs.
    EXPECT_EQ(f.label(Label::lblAnz), u"1"_qs);
    EXPECT_EQ(f.pane(Pane::RichEdit1), QStringList{u"2025-01-01"_qs});
    EXPECT_EQ(f.pane(Pane::RichEdit2), QStringList{u"2025-01-01\t1"_qs});
    EXPECT_EQ(f.pane(Pane::RichEdit3), QStringList{u"1\t1"_qs});
    EXPECT_EQ(f.label(Label::lblTage), u"1"_qs);
}

// Whatever a run throws, the run boundary turns it into the German message; nothing reaches std::terminate.
struct FailureCase
{
    std::string name;
    // Called from within the run and expected to throw; if it returned, the run would simply go
    // on.
    std::function<void()> fail;
    QString message;
    // Exhausted memory: the file's lines go before the message is built, so that there is memory for it.
    bool linesReleased = false;
};

FUNDTAGE_PRINT_CASE_BY_NAME(FailureCase)

// Shows what the run shows, and fails once the finder is shown: the file is loaded and its lines are held.
class FailingView : public ReportView
{
public:
    explicit FailingView(std::function<void()> fail) : m_fail(std::move(fail)) {}
    // Throws through the run's own call into the view, so the exception takes the same way out as
    // one raised by the run itself.
    void processMessages(MessagePoint point) override
    {
        if (point == MessagePoint::AfterFinder)
            m_fail();
    }

private:
    std::function<void()> m_fail;
};

class RunBoundary : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(RunBoundary, GivesEveryKindOfFailureItsGermanMessage)
{
    const TempFile file(gpx::bytes(gpx::header() + gpx::log(u"2024-03-01T1"_qs)));
    SharedState state;
    state.createLists();
    FailingView view(GetParam().fail);

    EXPECT_EQ(reportRun(state, view, file.path()), GetParam().message);
    // Proves that the failure came after loading: the count of 10 + 6 lines was already shown.
    EXPECT_EQ(view.label(Label::lblAnzZeilen), u"16"_qs);
    // Only exhausted memory empties the held lines; after any other failure all 16 are still
    // there.
    EXPECT_EQ(state.fileLines.lineCount(), GetParam().linesReleased ? 0 : 16);
    state.releaseLists();
}

// One case for each kind of exception the boundary tells apart, from RunError, whose text passes
// unchanged, to a thrown int, which carries no text at all. The two system errors differ only in
// their code: a refused thread has its own message, while any other shows the exception's text and
// number, as with 5 for the I/O error.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RunBoundary,
    ::testing::Values(
        FailureCase{"run_error", [] { throw RunError(u"Eigene Meldung."_qs); }, u"Eigene Meldung."_qs},
        FailureCase{"out_of_memory", [] { throw std::bad_alloc(); }, RunError::outOfMemory().message(), true},
        FailureCase{
            "thread_refused",
            [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
            u"Das System lässt keinen weiteren Thread zu (Grenze der Prozesse oder des Arbeitsspeichers "
            "erreicht); die Auswertung wurde abgebrochen."_qs},
        FailureCase{"other_system_error",
                    [] { throw std::system_error(std::make_error_code(std::errc::io_error), "lesen"); },
                    u"Das System hat die Auswertung abgebrochen: lesen: Input/output error (Fehler 5)."_qs},
        FailureCase{"standard_exception", [] { throw std::out_of_range("pos 7"); },
                    u"Unerwarteter Fehler: pos 7"_qs},
        FailureCase{"anything_else", [] { throw 42; }, u"Unbekannter Fehler."_qs}),
    CaseName());

} // namespace
