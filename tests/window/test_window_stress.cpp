// The window under stress: a run on a 100,000-finds export while every message point of the run brings open
// requests, close requests and resizes. The run must go through to its end with its own file's results, the
// close must wait for it and then happen, and the lists must live until then.

#include "ErrorBox.h"
#include "Main_Unit.h"
#include "Startup.h"
#include "WindowTestSupport.h"

#include "analysis/AnalysisRun.h"
#include "analysis/Global_Unit.h"
#include "analysis/ReportView.h"

#include <QAction>        // for QAction
#include <QApplication>   // for QApplication
#include <QCloseEvent>    // for QCloseEvent
#include <QDir>           // for QDir
#include <QFile>          // for QFile
#include <QLabel>         // for QLabel
#include <QPlainTextEdit> // for QPlainTextEdit
#include <QProcess>       // for QProcess
#include <QTemporaryDir>  // for QTemporaryDir
#include <QTest>          // for QTest

#include <functional> // for std::function

namespace {

using Label = RunView::Label;
using Pane = RunView::Pane;

using windowtest::dialogsOf;
using windowtest::labelOf;
using windowtest::paneOf;

// Counts the client area's resizes while a run is in progress.
class ResizeCounter : public QObject
{
public:
    explicit ResizeCounter(const TfrmMain &window) : m_window(window) {}
    int duringRun = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && m_window.runInProgress())
            ++duringRun;
        return QObject::eventFilter(watched, event);
    }

private:
    const TfrmMain &m_window;
};

} // namespace

class TestWindowStress : public QObject
{
    Q_OBJECT

private slots:
    void requestsAndResizesDuringALargeRun();
};

void TestWindowStress::requestsAndResizesDuringALargeRun()
{
    // The export is some 370 MB: in memory where the system has it.
    QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                          ? QStringLiteral("/dev/shm/fundtage-stress-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/fundtage-stress-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString big = dir.filePath(QStringLiteral("finds-100000.gpx"));
    QProcess generator;
    generator.start(QStringLiteral(FUNDTAGE_MAKE_EXPORT), {QStringLiteral("100000"), big});
    QVERIFY(generator.waitForFinished(300000));
    QCOMPARE(generator.exitCode(), 0);
    // What a request that got through would open instead.
    const QString other = dir.filePath(QStringLiteral("other.gpx"));
    {
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?xml?>\n<gpx>\n  <name>Andere</name>\n");
    }

    // What the run must show: the same analysis through the CLI's view.
    ReportView report;
    {
        SharedState reportState;
        reportState.createLists();
        analysisRun(reportState, report, big);
        QCOMPARE(report.label(Label::lblAnz), QStringLiteral("100000"));
    }

    SharedState state;
    TfrmMain window(state, windowFontFamily());
    QStringList errors;
    dialogsOf(window).setMessageBoxHook([&](ErrorBox &box) { errors.append(box.text()); });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QAction *open = window.findChild<QAction *>(QStringLiteral("FileOpen1"));
    QAction *exit = window.findChild<QAction *>(QStringLiteral("FileExit1"));
    QWidget *client = window.centralWidget();
    int gaps[3];
    for (int i = 0; i < 3; ++i)
        gaps[i] = client->height() - paneOf(window, Pane(i))->geometry().bottom();
    ResizeCounter resizes(window);
    client->installEventFilter(&resizes);

    // Fires whenever the run lets messages through; each time, every kind of request arrives.
    int points = 0;
    int duringScan = 0; // dispatches after the finder was shown and before the find count was
    bool listsMissingDuringRun = false;
    const int height = window.height();
    // A posted call that posts itself again: every processEvents() delivers the one queued before it began,
    // so each point where the run lets messages through gets exactly one, however busy the machine is. A
    // zero-interval timer need not fire at a given point, and on a loaded machine it missed the one after the
    // finder.
    bool stressing = true;
    std::function<void()> stress = [&] {
        if (!stressing)
            return;
        QMetaObject::invokeMethod(&window, stress, Qt::QueuedConnection);
        // From the finder on: whether a load lets messages through at all depends on how fast the machine
        // reads (a quiet load does not), and a close request there ends the load, which other tests cover.
        if (!window.runInProgress() || labelOf(window, Label::lblFinder)->text().isEmpty())
            return;
        ++points;
        if (labelOf(window, Label::lblAnz)->text().isEmpty())
            ++duringScan;
        listsMissingDuringRun |= !windowtest::listsExist(state);
        dialogsOf(window).setNextFileName(other);
        open->trigger();
        QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
        QCloseEvent close;
        QCoreApplication::sendEvent(window.windowHandle(), &close);
        exit->trigger();
        window.resize(window.width(), height + (points % 2 ? 120 : -80));
        listsMissingDuringRun |= !windowtest::listsExist(state);
    };
    QMetaObject::invokeMethod(&window, stress, Qt::QueuedConnection);
    dialogsOf(window).setNextFileName(big);
    open->trigger();
    stressing = false;

    // The point after the finder is one. What follows it, the scan of the 100,000 dates the load kept and the
    // rest of the run, can be done within the 16 ms between two dispatches (it was, in runs of this test):
    // a second point is not to be counted on.
    QVERIFY2(points >= 1, qPrintable(QString::number(points)));
    QVERIFY2(duringScan >= 1, qPrintable(QString::number(duringScan)));
    QVERIFY(resizes.duringRun > 0);
    QVERIFY(!listsMissingDuringRun);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    for (Label label : windowtest::kLabels)
        QCOMPARE(windowtest::valueOf(labelOf(window, label)), report.label(label));
    for (int i = 0; i < 3; ++i) {
        const auto *pane = paneOf(window, Pane(i));
        QCOMPARE(pane->toPlainText(), windowtest::paneText(report.pane(Pane(i))));
        // Each resize kept the pane's bottom edge at its distance from the client area's.
        QCOMPARE(client->height() - pane->geometry().bottom(), gaps[i]);
    }

    // The deferred close has happened and released the lists; later requests change nothing.
    QVERIFY(!window.isVisible());
    QVERIFY(!state.LineList && !state.DateList && !state.DayCountList);
    dialogsOf(window).setNextFileName(other);
    open->trigger();
    window.close();
    QVERIFY(!state.LineList && !state.DateList && !state.DayCountList);
    QCOMPARE(labelOf(window, Label::lblAnz)->text(), QStringLiteral("100000"));
    QVERIFY(errors.isEmpty());
}

int main(int argc, char *argv[])
{
    return windowtest::runTests<TestWindowStress>(argc, argv);
}

#include "test_window_stress.moc"
