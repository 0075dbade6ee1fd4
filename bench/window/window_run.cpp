// Times the window's whole analysis run (FileOpen1Accept) on a file, on the offscreen platform unless another
// is asked for. Prints one line per run on stdout: the wall time in seconds. On stderr: what the run showed
// and how often the window was painted while it ran, which shows that the scan lets it repaint.
//
// Usage: fundtage-window-bench FILE [RUNS]

#include "ErrorBox.h"
#include "Main_Unit.h"
#include "Startup.h"
#include "WindowDialogs.h"

#include "analysis/Global_Unit.h"

#include <QApplication>  // for QApplication
#include <QElapsedTimer> // for QElapsedTimer
#include <QEvent>        // for QEvent
#include <QLabel>        // for QLabel
#include <QWindow>       // for QWindow

#include <cstdio>
#include <cstdlib>
#ifdef Q_OS_WIN
#define NOMINMAX
#include <windows.h>
#else
#include <ctime>
#endif

namespace {

class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

QString labelText(const TfrmMain &window, RunView::Label which)
{
    const auto *label = window.findChild<QLabel *>(labelName(which));
    return label ? label->text() : QString();
}

// The process's processor time, which a loaded machine disturbs less than the wall time.
double cpuSeconds()
{
#ifdef Q_OS_WIN
    FILETIME creation, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &creation, &ended, &kernel, &user))
        return 0;
    const auto hundredNs = [](const FILETIME &t) {
        return double((quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    return (hundredNs(kernel) + hundredNs(user)) / 1e7;
#else
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    setUpBeforeApplication();
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fputs("Aufruf: fundtage-window-bench DATEI [LÄUFE]\n", stderr);
        return 2;
    }
    const QString file = args.at(1);
    const int runs = args.size() == 3 ? args.at(2).toInt() : 1;
    if (runs < 1) {
        std::fputs("fundtage-window-bench: LÄUFE muss eine Zahl ab 1 sein\n", stderr);
        return 2;
    }

    setUpApplication(app);
    TfrmMain window(globalState(), windowFontFamily());
    frmMain = &window;
    QString error;
    window.findChild<WindowDialogs *>()->setMessageBoxHook([&error](ErrorBox &box) { error = box.text(); });
    window.show();
    // As in use, the window has been shown and painted before a file is opened.
    QElapsedTimer settle;
    settle.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && settle.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();

    PaintCounter counter;
    app.installEventFilter(&counter);
    for (int run = 0; run < runs; ++run) {
        counter.paints = 0;
        QElapsedTimer timer;
        const double cpuStart = cpuSeconds();
        timer.start();
        window.FileOpen1Accept(file);
        const qint64 ns = timer.nsecsElapsed();
        const double cpu = cpuSeconds() - cpuStart;
        std::printf("%.3f\n", double(ns) / 1e9);
        std::fflush(stdout);
        const QString summary =
            QStringLiteral(
                "Lauf %1: %2 s (Prozessor %3 s), Zeilen %4, Caches %5, Tage %6, Zeichnungen im Lauf %7%8\n")
                .arg(run + 1)
                .arg(double(ns) / 1e9, 0, 'f', 3)
                .arg(cpu, 0, 'f', 3)
                .arg(labelText(window, RunView::Label::lblAnzZeilen),
                     labelText(window, RunView::Label::lblAnz), labelText(window, RunView::Label::lblTage))
                .arg(counter.paints)
                .arg(error.isEmpty() ? QString() : QStringLiteral(", Fehler: ") + error);
        std::fputs(summary.toLocal8Bit().constData(), stderr);
        if (!error.isEmpty())
            return 1;
    }
    window.close();
    // What is measured ends with the last run: taking apart the window and its panes' documents is left out,
    // so that timing the whole process (as scripts/bench.sh does) adds only the start-up to the runs.
    std::fflush(nullptr);
    std::_Exit(0);
}
