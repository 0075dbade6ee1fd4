// The main window on the offscreen platform, driven as a user would: through its actions, with the open
// dialog and the message box replaced by the window's seams.

#include "ErrorBox.h"
#include "Main_Unit.h"
#include "Startup.h"
#include "Version.h"
#include "WindowTestSupport.h"

#include "analysis/AnalysisRun.h"
#include "analysis/Global_Unit.h"
#include "analysis/ReportView.h"
#include "analysis/RunWarnings.h"
#include "platform/FileName.h"
#include "platform/RunError.h"
#include "platform/TStringList.h"
#include "platform/ZipMember.h"
#include "tests/GpxFixture.h"

#include <QAbstractButton>       // for QAbstractButton
#include <QAccessible>           // for QAccessible
#include <QAction>               // for QAction
#include <QApplication>          // for QApplication
#include <QClipboard>            // for QClipboard
#include <QCloseEvent>           // for QCloseEvent
#include <QDialogButtonBox>      // for QDialogButtonBox
#include <QDir>                  // for QDir
#include <QDropEvent>            // for QDropEvent
#include <QElapsedTimer>         // for QElapsedTimer
#include <QFileDialog>           // for QFileDialog
#include <QFontInfo>             // for QFontInfo
#include <QFontMetricsF>         // for QFontMetricsF
#include <QGroupBox>             // for QGroupBox
#include <QIcon>                 // for QIcon
#include <QImage>                // for QImage
#include <QKeySequence>          // for QKeySequence
#include <QLabel>                // for QLabel
#include <QMenu>                 // for QMenu
#include <QMimeData>             // for QMimeData
#include <QPainter>              // for QPainter
#include <QPlainTextEdit>        // for QPlainTextEdit
#include <QProcess>              // for QProcess
#include <QScopeGuard>           // for qScopeGuard
#include <QScreen>               // for QScreen
#include <QScrollBar>            // for QScrollBar
#include <QSet>                  // for QSet
#include <QStyle>                // for QStyle
#include <QTemporaryDir>         // for QTemporaryDir
#include <QTest>                 // for QTest
#include <QTextBlock>            // for QTextBlock
#include <QTextDocumentFragment> // for QTextDocumentFragment
#include <QTextLayout>           // for QTextLayout
#include <QTimer>                // for QTimer
#include <QUrl>                  // for QUrl

#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(std::function<void(TfrmMain &)>)

using namespace Qt::StringLiterals;

namespace {

using Label = RunView::Label;
using Pane = RunView::Pane;

using windowtest::dialogsOf;
using windowtest::kLabels;
using windowtest::kPanes;
using windowtest::listsExist;
using windowtest::paneText;
using windowtest::valueOf;

QString fixture(const char *name)
{
    return QStringLiteral(FUNDTAGE_TEST_DATA "/") + QString::fromLatin1(name);
}

// An export's header with `queryName` on its third line.
QByteArray header(const char *queryName)
{
    return gpx::bytes(gpx::header(QStringLiteral("  <name>%1</name>").arg(QString::fromUtf8(queryName)))) +
           '\n';
}

// One log, without a finder line unless `finder` is given.
QByteArray logBytes(const char *date, const char *type = "Found it", const char *finder = nullptr)
{
    QStringList lines =
        gpx::log(QString::fromLatin1(date) + QStringLiteral("T12:00:00Z"), QString::fromLatin1(type));
    lines.removeIf([](const QString &line) { return line.contains(u"groundspeak:finder"); });
    if (finder)
        lines.insert(3, gpx::finderLine(QStringLiteral("99"), QString::fromUtf8(finder)));
    return gpx::bytes(lines) + '\n';
}

// A found log by the finder of that id, as a cache's listing holds those of many finders.
QByteArray listingLog(const char *finderId, const char *finder)
{
    QStringList lines = gpx::log(QStringLiteral("2024-01-01T12:00:00Z"));
    lines[3] = gpx::finderLine(QString::fromLatin1(finderId), QString::fromLatin1(finder));
    return gpx::bytes(lines) + '\n';
}

// What a shown error box looked like.
struct ShownError
{
    QString title;
    QString text;
    bool errorIcon; // the style's icon for errors
    bool informationIcon;
    QStringList warnings;
    QString warningsShown; // what the box shows of them
    QStringList buttons;
    bool afterRun; // the run had ended, its last label set
};

QStringList buttonTexts(const QDialogButtonBox &buttons)
{
    QStringList texts;
    for (const QAbstractButton *button : buttons.buttons())
        texts.append(button->text());
    return texts;
}

bool showsIcon(const ErrorBox &box, QStyle::StandardPixmap icon)
{
    const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    const QPixmap expected =
        box.style()->standardIcon(icon, nullptr, &box).pixmap(QSize(size, size), box.devicePixelRatio());
    return !expected.isNull() && box.iconPixmap().toImage() == expected.toImage();
}

// One window over its own shared state, so that no finder carries over from another test.
struct Window
{
    SharedState state;
    TfrmMain window{state, windowFontFamily()};
    QList<ShownError> errors;

    Window()
    {
        dialogsOf(window).setMessageBoxHook([this](ErrorBox &box) {
            errors.append({box.windowTitle(), box.text(), showsIcon(box, QStyle::SP_MessageBoxCritical),
                           showsIcon(box, QStyle::SP_MessageBoxInformation), box.warnings(),
                           box.warningsLabel() ? box.warningsLabel()->text() : QString(),
                           buttonTexts(*box.buttons()),
                           !window.runInProgress() && !label(Label::lblTage)->text().isEmpty()});
        });
    }

    QAction *action(const char *name) const { return window.findChild<QAction *>(QString::fromLatin1(name)); }
    QLabel *label(const char *name) const { return window.findChild<QLabel *>(QString::fromLatin1(name)); }
    QPlainTextEdit *pane(const char *name) const
    {
        return window.findChild<QPlainTextEdit *>(QString::fromLatin1(name));
    }
    QLabel *label(Label label) const { return windowtest::labelOf(window, label); }
    QPlainTextEdit *pane(Pane pane) const { return windowtest::paneOf(window, pane); }
    QWidget *client() const { return window.centralWidget(); }

    // The user opens `path` through the menu action.
    void open(const QString &path)
    {
        dialogsOf(window).setNextFileName(path);
        action("FileOpen1")->trigger();
    }

    void showActive()
    {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

// Every label and pane of the window against what the same runs show the CLI's view.
void compareWithReport(const Window &w, const ReportView &report)
{
    for (Label label : kLabels)
        QCOMPARE(valueOf(w.label(label)), report.label(label));
    for (Pane pane : kPanes) {
        QCOMPARE(w.pane(pane)->toPlainText(), paneText(report.pane(pane)));
        QCOMPARE(w.window.paneLineCount(pane), report.paneLineCount(pane));
    }
}

// Runs the files one after the other the way the CLI does and returns the last run's view, error and
// warnings.
std::unique_ptr<ReportView> reportOf(const QStringList &paths, QString *error = nullptr,
                                     QStringList *warnings = nullptr)
{
    SharedState state;
    state.createLists();
    std::unique_ptr<ReportView> report;
    for (const QString &path : paths) {
        report = std::make_unique<ReportView>();
        try {
            analysisRun(state, *report, path);
        } catch (const RunError &e) {
            if (error)
                *error = e.message();
        }
        if (warnings)
            *warnings = runWarnings(state.facts);
    }
    return report;
}

// The page `fundtage-cli --html` writes for these files, or a null array where it writes none.
QByteArray cliPage(const QStringList &files)
{
    QTemporaryDir dir;
    const QString page = dir.filePath(u"cli.html"_s);
    QProcess cli;
    cli.start(QStringLiteral(FUNDTAGE_CLI), QStringList{u"--html"_s, page} + files);
    if (!cli.waitForFinished(30000))
        return QByteArray();
    QFile file(page);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The writing end of a FIFO on a thread of its own: opens it (waiting for the reader), writes `first`, then
// `each` every 20 ms while there is one, until stopped or the reader has gone; `holdOpen` keeps the end open
// after `first` until stopped, as a writer that has stalled.
class FifoWriter
{
public:
    FifoWriter(const QString &path, QByteArray first, QByteArray each = {}, bool holdOpen = false)
        : m_name(encodeFileName(path)),
          m_thread([this, first = std::move(first), each = std::move(each), holdOpen] {
              const int fd = ::open(m_name.constData(), O_WRONLY | O_CLOEXEC);
              if (fd < 0)
                  return;
              bool open = ::write(fd, first.constData(), size_t(first.size())) == first.size();
              while (open && !each.isEmpty() && !m_stop) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  open = ::write(fd, each.constData(), size_t(each.size())) == each.size();
              }
              while (holdOpen && !m_stop)
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              ::close(fd);
          })
    {
    }
    ~FifoWriter()
    {
        m_stop = true;
        // A reader that never came would leave the thread waiting in open().
        const int reader = ::open(m_name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_thread.join();
        if (reader >= 0)
            ::close(reader);
    }
    FifoWriter(const FifoWriter &) = delete;
    FifoWriter &operator=(const FifoWriter &) = delete;

private:
    const QByteArray m_name;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void defaultTitle_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("title");
        QTest::newRow("upper-case name and extension") << "ABC.EXE"
                                                       << "Abc";
        QTest::newRow("cut at the first full stop") << "Funde.Tool.exe"
                                                    << "Funde";
        QTest::newRow("folder dropped, full stop in folder") << "/opt/v1.2/Fundtage"
                                                             << "Fundtage";
        QTest::newRow("Linux program name stays") << "/usr/bin/fundtage"
                                                  << "fundtage";
        QTest::newRow("first character kept as it is") << "fUNDTAGE.exe"
                                                       << "fundtage";
        QTest::newRow("umlauts lowered too") << "ÜBERSICHT.EXE"
                                             << "Übersicht";
        QTest::newRow("name that starts with a full stop") << "/tmp/.hidden"
                                                           << "";
    }
    void defaultTitle()
    {
        QFETCH(QString, executable);
        QFETCH(QString, title);
        QCOMPARE(::defaultTitle(executable), title);
    }

    // The application's icon, read when first asked for, gives what the icon read at once gives: the same
    // sizes, and the same image at sizes between and beyond them, at device pixel ratios 1 and 2, in every
    // mode.
    void programIcon_data()
    {
        QTest::addColumn<QIcon::Mode>("mode");
        QTest::newRow("normal") << QIcon::Normal;
        QTest::newRow("disabled") << QIcon::Disabled;
        QTest::newRow("active") << QIcon::Active;
        QTest::newRow("selected") << QIcon::Selected;
    }
    void programIcon()
    {
        QFETCH(QIcon::Mode, mode);
        const QIcon now = programIconNow();
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        // Read from the program's resources: one size for each image there.
        QVERIFY(!now.availableSizes().isEmpty());
        QCOMPARE(now.availableSizes().size(), QDir(u":/icons"_s).entryList({u"fundtage-*.png"_s}).size());
        QCOMPARE(icon.availableSizes(mode), now.availableSizes(mode));
        for (const int side : {1, 16, 20, 23, 48, 100, 256, 300}) {
            const QSize size(side, side);
            QCOMPARE(icon.actualSize(size, mode), now.actualSize(size, mode));
            for (const qreal ratio : {1.0, 2.0}) {
                const QPixmap got = icon.pixmap(size, ratio, mode);
                const QPixmap expected = now.pixmap(size, ratio, mode);
                QCOMPARE(got.devicePixelRatio(), expected.devicePixelRatio());
                QCOMPARE(got.toImage(), expected.toImage());
            }
        }
        const auto painted = [mode](const QIcon &drawn) {
            QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            drawn.paint(&painter, QRect(3, 2, 50, 40), Qt::AlignCenter, mode);
            painter.end();
            return image;
        };
        QCOMPARE(painted(icon), painted(now));
    }

    void freshLabels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour"); // invalid: the window's text colour
        QTest::addColumn<bool>("bold");
        QTest::newRow("Label1") << "Label1"
                                << "Anzahl Zeilen:" << QColor() << false;
        QTest::newRow("lblAnzZeilen") << "lblAnzZeilen"
                                      << "0" << QColor(255, 0, 0) << false;
        QTest::newRow("lblPQ") << "lblPQ"
                               << "" << QColor(0, 128, 0) << false;
        QTest::newRow("lblFinder") << "lblFinder"
                                   << "" << QColor(128, 0, 128) << false;
        QTest::newRow("Label3") << "Label3"
                                << "Caches:" << QColor(0, 0, 255) << false;
        QTest::newRow("lblAnz") << "lblAnz"
                                << "" << QColor(0, 0, 255) << false;
        QTest::newRow("Label2") << "Label2"
                                << "Tage:" << QColor(200, 0, 0) << true;
        QTest::newRow("lblTage") << "lblTage"
                                 << "" << QColor(200, 0, 0) << true;
    }
    void freshLabels()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QFETCH(bool, bold);
        Window w;
        QLabel *label = w.window.findChild<QLabel *>(name);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->palette().color(QPalette::WindowText),
                 colour.isValid() ? colour : w.client()->palette().color(QPalette::WindowText));
        QCOMPARE(QFontInfo(label->font()).bold(), bold);
        QCOMPARE(label->font().family(), windowFontFamily());

        // The text is drawn in that colour: some pixel of it comes close, antialiasing aside.
        if (label->text().isEmpty()) {
            label->setText(QStringLiteral("0"));
            label->adjustSize();
        }
        const QColor expected = label->palette().color(QPalette::WindowText);
        const QImage image = label->grab().toImage();
        int nearest = INT_MAX;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                nearest = qMin(nearest, qAbs(c.red() - expected.red()) + qAbs(c.green() - expected.green()) +
                                            qAbs(c.blue() - expected.blue()));
            }
        QVERIFY2(nearest <= 60, qPrintable(QString::number(nearest)));
    }

    void freshWindow()
    {
        Window w;
        QCOMPARE(w.window.windowTitle(), QStringLiteral("Anzahl Funde pro Tag"));
        QVERIFY(w.window.findChild<QGroupBox *>(QStringLiteral("GroupBox1"))->title().isEmpty());
        for (Pane name : kPanes) {
            const QPlainTextEdit *pane = w.pane(name);
            QVERIFY(pane->toPlainText().isEmpty());
            QVERIFY(!pane->isReadOnly());
            QCOMPARE(pane->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        }
        QCOMPARE(w.pane("RichEdit3")->minimumWidth(), w.pane("RichEdit3")->maximumWidth());

        const QMenu *menu = w.window.findChild<QMenu *>(QStringLiteral("Datei1"));
        QCOMPARE(menu->title(), QStringLiteral("Datei"));
        const QList<QAction *> items = menu->actions();
        QCOMPARE(items.size(), 6);
        QCOMPARE(items[0], w.action("FileOpen1"));
        QCOMPARE(items[1], w.action("FileLoadSuggestions1"));
        QCOMPARE(items[2], w.action("FileShowReport1"));
        QCOMPARE(items[3], w.action("FileSaveReport1"));
        QVERIFY(items[4]->isSeparator());
        QCOMPARE(items[5], w.action("FileExit1"));
        QCOMPARE(items[0]->text(), QStringLiteral("Ö&ffnen..."));
        QCOMPARE(items[1]->text(), QStringLiteral("&Vorschläge laden..."));
        QVERIFY(items[1]->isEnabled()); // listings can be loaded before any run
        QCOMPARE(items[2]->text(), QStringLiteral("Bericht &anzeigen"));
        QCOMPARE(items[3]->text(), QStringLiteral("Bericht &speichern..."));
        QVERIFY(!items[2]->isEnabled()); // no run has completed
        QVERIFY(!items[3]->isEnabled());
        QCOMPARE(items[5]->text(), QStringLiteral("&Beenden"));
        // What the menu shows beside the item: Qt's German key name, though the test's locale is not German.
        QCOMPARE(items[0]->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Strg+O"));
        QVERIFY(items[1]->shortcut().isEmpty());
        QCOMPARE(items[2]->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Strg+B"));
        QCOMPARE(items[3]->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Strg+S"));
        QCOMPARE(items[0]->toolTip(), QStringLiteral("Öffnen"));
        QCOMPARE(items[0]->statusTip(), QStringLiteral("Vorhandene Datei öffnen"));
        QCOMPARE(items[5]->toolTip(), QStringLiteral("Beenden"));
        QCOMPARE(items[5]->statusTip(), QStringLiteral("Anwendung beenden"));
        QVERIFY(items[5]->shortcut().isEmpty());

        QVERIFY(!(w.window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w.window.windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(w.window.minimumWidth(), w.window.maximumWidth());
        QCOMPARE(w.window.minimumHeight(), 0);
        QCOMPARE(w.window.maximumHeight(), QWIDGETSIZE_MAX);
    }

    void tabOrder()
    {
        Window w;
        w.showActive();
        w.pane("RichEdit1")->setFocus();
        QTest::keyClick(w.pane("RichEdit1"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.pane("RichEdit2"));
        QTest::keyClick(w.pane("RichEdit2"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.pane("RichEdit3"));
    }

    // Whatever font the window gets, the layout keeps the design's proportions (every position and size the
    // design's, times one factor), no caption touches its value, and everything lies inside its parent. With
    // Tahoma the factor is the resolution's against 120 dpi, in device pixels. Run by ctest at several
    // resolutions and at a fractional device pixel ratio.
    void layout_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("window font") << windowFontFamily();
        QTest::newRow("wide sans-serif") << "DejaVu Sans";
        QTest::newRow("serif") << "DejaVu Serif";
        QTest::newRow("narrow") << "Nimbus Sans Narrow";
        QTest::newRow("font not installed") << "Keine solche Schrift";
    }
    void layout()
    {
        QFETCH(QString, family);
        SharedState state;
        TfrmMain window(state, family);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto label = [&](const char *name) {
            return window.findChild<QLabel *>(QString::fromLatin1(name));
        };
        const auto *client = window.centralWidget();
        // The one factor, read off the window's width.
        const qreal factor = client->width() / 733.0;
        const qreal ratio = window.devicePixelRatioF();
        // A whole device pixel ratio: every frame line falls on whole pixels.
        QCOMPARE(ratio, qreal(qFloor(ratio)));
        if (family == u"Tahoma") {
            // The design's rule: the font's height in device pixels, a whole number, against its 17 at
            // design.
            const int fontPixels = qRound(17 * window.logicalDpiY() * ratio / 120);
            const qreal expected = 733.0 * fontPixels / 17;
            QVERIFY2(
                qAbs(client->width() * ratio - expected) <= 1.5,
                qPrintable(
                    QStringLiteral("%1 device pixels, not %2").arg(client->width() * ratio).arg(expected)));
        }
        // Within a pixel of the design's value times the factor, allowing for each value's own rounding.
        const auto near = [&](int actual, int design) { return qAbs(actual - design * factor) <= 1.5; };

        const std::pair<const char *, int> designLeft[] = {
            {"Label1", 16},  {"lblAnzZeilen", 140}, {"lblPQ", 246},  {"lblFinder", 448},
            {"Label3", 584}, {"lblAnz", 652},       {"Label2", 504}, {"lblTage", 557}};
        for (const auto &[name, left] : designLeft)
            QVERIFY2(near(label(name)->x(), left), name);
        const struct
        {
            const char *name;
            QRect design;
        } boxes[] = {{"GroupBox1", {8, 8, 717, 33}},
                     {"RichEdit1", {24, 72, 201, 0}},
                     {"RichEdit2", {264, 72, 201, 0}},
                     {"RichEdit3", {504, 74, 201, 0}}};
        for (const auto &box : boxes) {
            const QWidget *w = window.findChild<QWidget *>(QString::fromLatin1(box.name));
            QVERIFY2(near(w->x(), box.design.x()) && near(w->y(), box.design.y()) &&
                         near(w->width(), box.design.width()),
                     box.name);
            if (box.design.height())
                QVERIFY2(near(w->height(), box.design.height()), box.name);
            else // the panes end 24 design pixels above the client area's bottom
                QVERIFY2(near(client->height() - w->geometry().bottom() - 1, 24), box.name);
        }
        const auto *pane = window.findChild<QPlainTextEdit *>(QStringLiteral("RichEdit3"));
        QCOMPARE(pane->maximumWidth(), pane->width());
        QCOMPARE(pane->minimumWidth(), pane->width());

        const std::pair<const char *, const char *> neighbours[] = {
            {"Label1", "lblAnzZeilen"}, {"Label3", "lblAnz"}, {"Label2", "lblTage"}};
        for (const auto &[caption, value] : neighbours)
            QVERIFY2(label(caption)->geometry().right() < label(value)->x(), caption);
        // The components of the layout, not the panes' own scroll bars and viewports.
        const auto ofLayout = [&](const QWidget *w) {
            for (const QWidget *p = w->parentWidget(); p != client; p = p->parentWidget())
                if (p->inherits("QAbstractScrollArea"))
                    return false;
            return true;
        };
        for (const QWidget *w : client->findChildren<QWidget *>()) {
            // A font of other proportions than the design's may be taller than the layout scaled to its
            // width.
            if (!ofLayout(w) || family != windowFontFamily())
                continue;
            QVERIFY2(w->parentWidget()->rect().contains(w->geometry()), qPrintable(w->objectName()));
        }
        // Own fonts are the window font's size, which follows the resolution alone.
        QCOMPARE(label("lblTage")->font().pixelSize(), label("Label1")->font().pixelSize());
        QCOMPARE(label("Label3")->font().pixelSize(), label("Label1")->font().pixelSize());
    }

    // Too tall for the screen (offscreen: 800 x 600) at a high resolution: the window is as tall as the
    // screen's free area allows, with its top on the screen; the width stays the design's.
    void fitsOnScreen()
    {
        Window w;
        w.showActive();
        const QRect area = w.window.screen()->availableGeometry();
        const QRect frame = w.window.frameGeometry();
        QVERIFY2(frame.top() >= area.top() && frame.bottom() <= area.bottom(),
                 qPrintable(QStringLiteral("%1..%2 in %3..%4")
                                .arg(frame.top())
                                .arg(frame.bottom())
                                .arg(area.top())
                                .arg(area.bottom())));
        QCOMPARE(w.window.minimumWidth(), w.window.width());
    }

    void run_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("fixture with six finds on three days") << QStringList{fixture("finds.gpx")};
        QTest::newRow("no counted find") << QStringList{
            writeFile(QStringLiteral("nofinds.gpx"),
                      header("Nichts") + logBytes("2024-01-01", "Didn't find it") + "</gpx>\n")};
        QTest::newRow("second run without finder keeps the finder")
            << QStringList{fixture("finds.gpx"), writeFile(QStringLiteral("nofinder.gpx"),
                                                           header("Zweite") + logBytes("2023-12-24") +
                                                               logBytes("2023-12-24") + "</gpx>\n")};
        QTest::newRow("second run with a finder replaces it")
            << QStringList{fixture("finds.gpx"),
                           writeFile(QStringLiteral("otherfinder.gpx"),
                                     header("Dritte") + logBytes("2022-02-02", "Found it", "Zweiter"))};
        // A pane that kept the last run's text would show it here: the second file yields fewer lines.
        QTest::newRow("second run on a smaller file")
            << QStringList{fixture("finds.gpx"),
                           writeFile(QStringLiteral("one.gpx"), header("Eins") + logBytes("2020-05-05"))};
        QTest::newRow("query name that looks like markup") << QStringList{
            writeFile(QStringLiteral("markup.gpx"), header("<b>fett</b> &amp; <i>schief</i>"))};
    }
    void run()
    {
        QFETCH(QStringList, files);
        Window w;
        w.showActive();
        for (const QString &file : files)
            w.open(file);
        QVERIFY(w.errors.isEmpty());
        const auto report = reportOf(files);
        compareWithReport(w, *report);
        // The labels size themselves to their text, which they show as it is.
        for (Label name : kLabels) {
            const QLabel *label = w.label(name);
            const int advance = label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(label->width() >= advance && label->width() <= advance + 2, qPrintable(labelName(name)));
        }
        QVERIFY(w.action("FileOpen1")->isEnabled());
        QVERIFY(!w.window.runInProgress());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void fixtureValues()
    {
        Window w;
        w.open(fixture("finds.gpx"));
        QCOMPARE(w.label("lblAnzZeilen")->text(), QStringLiteral("144"));
        QCOMPARE(valueOf(w.label("lblFinder")), QStringLiteral("4711 - Jörg & Anna"));
        QCOMPARE(w.label("lblAnz")->text(), QStringLiteral("6"));
        QCOMPARE(w.label("lblTage")->text(), QStringLiteral("2"));
        QCOMPARE(w.pane("RichEdit3")->toPlainText(), QStringLiteral("1\t3\n3\t1\n"));
    }

    void cancelledDialog()
    {
        Window w;
        w.open(fixture("finds.gpx"));
        const QString before = w.pane("RichEdit2")->toPlainText();
        w.open(QString());
        QCOMPARE(w.label("lblAnz")->text(), QStringLiteral("6"));
        QCOMPARE(w.pane("RichEdit2")->toPlainText(), before);
        QVERIFY(w.errors.isEmpty());
    }

    // The real open dialog, answered as a user would: its filter and default suffix, accepted or cancelled.
    void openDialog_data()
    {
        QTest::addColumn<QString>("typed"); // empty: the user cancels
        QTest::addColumn<QString>("lines");
        QTest::newRow("full path") << fixture("finds.gpx") << "144";
        QTest::newRow("name without suffix gets .gpx")
            << QStringLiteral(FUNDTAGE_TEST_DATA "/finds") << "144";
        QTest::newRow("cancelled") << QString() << "0";
        // Accepted, a typo would start a run that fails and wipes what the window shows.
        QTest::newRow("name that does not exist is refused")
            << QStringLiteral(FUNDTAGE_TEST_DATA "/fnids.gpx") << "0";
    }
    void openDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, lines);
        Window w;
        w.showActive();
        QStringList filters;
        QString suffix;
        QString refusedBy;
        QTimer::singleShot(0, &w.window, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            filters = dialog->nameFilters();
            suffix = dialog->defaultSuffix();
            if (typed.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(typed);
            // The dialog's own box that refuses the name, closed as the user would.
            QTimer::singleShot(0, dialog, [&] {
                if (QWidget *box = QApplication::activeModalWidget(); box && box != dialog) {
                    refusedBy = box->windowTitle();
                    box->close();
                }
            });
            static_cast<QDialog *>(dialog)->accept(); // what its "Öffnen" button does
            if (dialog->isVisible())
                dialog->reject();
        });
        w.action("FileOpen1")->trigger();
        QCOMPARE(!refusedBy.isNull(),
                 !QFileInfo::exists(typed) && !QFileInfo::exists(typed + u".gpx"_s) && !typed.isEmpty());
        QCOMPARE(filters, (QStringList{u"GPX-Dateien (*.gpx)"_s, u"ZIP-Archive (*.zip)"_s}));
        QCOMPARE(suffix, u"gpx"_s);
        QCOMPARE(w.label("lblAnzZeilen")->text(), lines);
        QVERIFY(w.errors.isEmpty());
    }

    void failedRun_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("lines");
        QTest::newRow("empty file") << writeFile(QStringLiteral("empty.gpx"), "") << "0";
        QTest::newRow("one line") << writeFile(QStringLiteral("oneline.gpx"), "<gpx><name>x</name></gpx>")
                                  << "1";
        QTest::newRow("two lines") << writeFile(QStringLiteral("twolines.gpx"), "<?xml?>\r\n<gpx>\r\n")
                                   << "2";
        QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("fehlt.gpx")) << "0";
    }
    void failedRun()
    {
        QFETCH(QString, file);
        QFETCH(QString, lines);
        Window w;
        w.open(fixture("finds.gpx"));
        w.open(file);

        QCOMPARE(w.label("lblAnzZeilen")->text(), lines);
        for (const char *name : {"lblPQ", "lblFinder", "lblAnz", "lblTage"})
            QVERIFY2(w.label(name)->text().isEmpty(), name);
        for (Pane pane : kPanes)
            QVERIFY2(w.pane(pane)->toPlainText().isEmpty(), qPrintable(paneName(pane)));

        QString expected;
        reportOf({file}, &expected);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(w.errors.size(), 1);
        QCOMPARE(w.errors[0].text, expected);
        QCOMPARE(w.errors[0].title, ::defaultTitle(QApplication::applicationFilePath()));
        QVERIFY(w.errors[0].errorIcon);
        QCOMPARE(w.errors[0].buttons, QStringList{u"OK"_s});

        // Idle again: the next run works.
        QVERIFY(w.action("FileOpen1")->isEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        w.open(fixture("finds.gpx"));
        QCOMPARE(w.label("lblAnz")->text(), QStringLiteral("6"));
        QCOMPARE(w.errors.size(), 1);
    }

    // Without its ZIP module the window reads no archive: it says why, as for any failed run, shows nothing
    // of the archive and stays usable; with the module back the same archive is read.
    void zipModuleMissing()
    {
        Window w;
        useZipMemberModule(m_dir.filePath(u"fehlt/fundtage-zip.so"_s));
        w.open(fixture("finds.zip"));
        useZipMemberModule(QString());
        QCOMPARE(w.errors.size(), 1);
        QVERIFY2(w.errors[0].text.startsWith(u"ZIP-Archive lassen sich nicht lesen: das Modul „"_s),
                 qPrintable(w.errors[0].text));
        QVERIFY(w.errors[0].errorIcon);
        QCOMPARE(w.label("lblAnzZeilen")->text(), u"0"_s);
        for (const char *name : {"lblPQ", "lblFinder", "lblAnz", "lblTage"})
            QVERIFY2(w.label(name)->text().isEmpty(), name);
        for (Pane pane : kPanes)
            QVERIFY2(w.pane(pane)->toPlainText().isEmpty(), qPrintable(paneName(pane)));

        QVERIFY(w.action("FileOpen1")->isEnabled());
        w.open(fixture("finds.zip"));
        QCOMPARE(w.label("lblAnz")->text(), QStringLiteral("6"));
        QCOMPARE(w.errors.size(), 1);
    }

    // A request made while the run lets messages through, at its first point (after the finder is shown).
    void requestDuringRun_data()
    {
        using Request = std::function<void(TfrmMain &)>;
        QTest::addColumn<Request>("request");
        QTest::addColumn<bool>("closes");
        const auto action = [](TfrmMain &window, const char *name) {
            window.findChild<QAction *>(QString::fromLatin1(name))->trigger();
        };
        QTest::newRow("open action") << Request([=](TfrmMain &window) { action(window, "FileOpen1"); })
                                     << false;
        QTest::newRow("Ctrl+O") << Request([](TfrmMain &window) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_O,
                            Qt::ControlModifier);
        }) << false;
        QTest::newRow("close button or Alt+F4") << Request([](TfrmMain &window) {
            // What the window system sends to the window for either.
            QCloseEvent close;
            QCoreApplication::sendEvent(window.windowHandle(), &close);
        }) << true;
        QTest::newRow("Beenden") << Request([=](TfrmMain &window) { action(window, "FileExit1"); }) << true;
        QTest::newRow("Bericht speichern")
            << Request([=](TfrmMain &window) { action(window, "FileSaveReport1"); }) << false;
        QTest::newRow("Bericht anzeigen")
            << Request([=](TfrmMain &window) { action(window, "FileShowReport1"); }) << false;
        QTest::newRow("Ctrl+B") << Request([](TfrmMain &window) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_B,
                            Qt::ControlModifier);
        }) << false;
    }
    void requestDuringRun()
    {
        QFETCH(std::function<void(TfrmMain &)>, request);
        QFETCH(bool, closes);
        Window w;
        w.showActive();
        const QString other =
            writeFile(QStringLiteral("other.gpx"), header("Andere") + logBytes("2001-01-01"));
        // A completed run before, so that a report could be saved but for the run going on.
        w.open(other);
        bool reportAsked = false;
        dialogsOf(w.window).setSaveDialogHook([&](QFileDialog &) {
            reportAsked = true;
            return QString();
        });
        dialogsOf(w.window).setBrowserHook([&](const QUrl &) {
            reportAsked = true;
            return true;
        });
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(u"cache"_s)));
        const auto restore = qScopeGuard([] { qunsetenv("XDG_CACHE_HOME"); });

        bool seen = false, running = false, openEnabled = true, reportEnabled = true, busy = false,
             listsAfterRequest = false;
        QTimer::singleShot(0, &w.window, [&] {
            seen = true;
            running = w.window.runInProgress();
            openEnabled = w.action("FileOpen1")->isEnabled();
            reportEnabled =
                w.action("FileSaveReport1")->isEnabled() || w.action("FileShowReport1")->isEnabled();
            busy =
                QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            // Should the request start a run, it would take this file.
            dialogsOf(w.window).setNextFileName(other);
            request(w.window);
            listsAfterRequest = listsExist(w.state);
        });
        w.open(fixture("finds.gpx"));

        QVERIFY(seen);
        QVERIFY(running);
        QVERIFY(!openEnabled);
        QVERIFY(!reportEnabled);
        QVERIFY(!reportAsked);
        QVERIFY(busy);
        QVERIFY(listsAfterRequest);
        // The run went through to its end, with its own file.
        compareWithReport(w, *reportOf({other, fixture("finds.gpx")}));
        QVERIFY(w.errors.isEmpty());
        if (closes) {
            QVERIFY(!w.window.isVisible());
            QVERIFY(!w.state.LineList && !w.state.DateList && !w.state.DayCountList);
        } else {
            QVERIFY(w.window.isVisible());
            QVERIFY(listsExist(w.state));
            QVERIFY(w.action("FileOpen1")->isEnabled());
            QVERIFY(w.action("FileSaveReport1")->isEnabled());
            QVERIFY(w.action("FileShowReport1")->isEnabled());
        }
    }

    // The run lets the window process its messages after the finder is shown and after the find count is
    // shown: a posted call that posts itself again sees the labels at each of those points.
    void messagesDuringRun()
    {
        Window w;
        w.showActive();
        QStringList seen; // lblFinder|lblAnz at each dispatch
        bool tallyShown = false;
        std::function<void()> look = [&] {
            if (!w.window.runInProgress())
                return;
            seen.append(valueOf(w.label("lblFinder")) + u'|' + w.label("lblAnz")->text());
            tallyShown = tallyShown || !w.pane("RichEdit2")->toPlainText().isEmpty();
            QTimer::singleShot(0, &w.window, look);
        };
        QTimer::singleShot(0, &w.window, look);
        w.open(fixture("finds.gpx"));
        QVERIFY(!w.window.runInProgress());
        QVERIFY2(seen.contains(u"4711 - Jörg & Anna|"_s), qPrintable(seen.join(u", ")));
        QVERIFY2(seen.contains(u"4711 - Jörg & Anna|6"_s), qPrintable(seen.join(u", ")));
        // From the tally on, nothing is processed until the run has ended.
        QVERIFY(!tallyShown);
    }

    QString makeFifo(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        ::unlink(encodeFileName(path).constData());
        if (::mkfifo(encodeFileName(path).constData(), 0600) != 0)
            qFatal("cannot make the FIFO %s", qPrintable(path));
        return path;
    }

    // A close during a load that does not end, whether the pipe keeps sending or has stalled, ends the run
    // and the window within a second.
    void closeDuringEndlessLoad_data()
    {
        QTest::addColumn<bool>("stalled");
        QTest::newRow("pipe sending slowly") << false;
        QTest::newRow("pipe stalled") << true;
    }
    void closeDuringEndlessLoad()
    {
        QFETCH(bool, stalled);
        std::signal(SIGPIPE, SIG_IGN); // the writer learns of the reader's end from write()
        Window w;
        w.showActive();
        const QString fifo = makeFifo(u"endless"_s);
        const QByteArray log = logBytes("2020-02-02");
        FifoWriter writer(fifo, header("Endlos") + log, stalled ? QByteArray() : log, stalled);

        QElapsedTimer sinceClose;
        QTimer::singleShot(1500, &w.window, [&] {
            QVERIFY(w.window.runInProgress());
            sinceClose.start();
            QCloseEvent close;
            QCoreApplication::sendEvent(w.window.windowHandle(), &close);
        });
        w.open(fifo);

        QVERIFY(sinceClose.isValid());
        QVERIFY2(sinceClose.elapsed() < 1000, qPrintable(QString::number(sinceClose.elapsed())));
        QVERIFY(!w.window.runInProgress());
        QVERIFY(!w.window.isVisible());
        QVERIFY(!w.state.LineList && !w.state.DateList && !w.state.DayCountList);
        QVERIFY(w.errors.isEmpty());
    }

    // What may never end or never send anything is refused with the reason, and the window stays usable; a
    // pipe that has data is read as a file.
    void devicesAndPipes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("written"); // into the FIFO by a writer, for a FIFO with one
        QTest::addColumn<QString>("reason");
        QTest::newRow("character device")
            << u"/dev/null"_s << QByteArray() << u"Das ist ein Gerät, keine Datei"_s;
        QTest::newRow("FIFO without a writer")
            << makeFifo(u"ohne"_s) << QByteArray() << u"Das ist eine Pipe, in die nichts geschrieben wird"_s;
        QTest::newRow("FIFO with data") << makeFifo(u"mit"_s) << fileBytes(fixture("finds.gpx")) << QString();
    }
    void devicesAndPipes()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, written);
        QFETCH(QString, reason);
        Window w;
        w.showActive();
        {
            std::unique_ptr<FifoWriter> writer;
            if (!written.isEmpty())
                writer = std::make_unique<FifoWriter>(file, written, QByteArray());
            w.open(file);
        }
        QVERIFY(!w.window.runInProgress());
        if (reason.isEmpty()) {
            QVERIFY(w.errors.isEmpty());
            compareWithReport(w, *reportOf({fixture("finds.gpx")}));
            return;
        }
        QCOMPARE(w.errors.size(), 1);
        QCOMPARE(w.errors[0].text, RunError::fileOpen(file, reason).message());
        QCOMPARE(w.label("lblAnzZeilen")->text(), u"0"_s);
        QVERIFY(w.action("FileOpen1")->isEnabled());
        w.open(fixture("finds.gpx"));
        QCOMPARE(w.label("lblAnz")->text(), QStringLiteral("6"));
        QCOMPARE(w.errors.size(), 1);
    }

    void closeWithoutRun()
    {
        Window w;
        w.showActive();
        QVERIFY(listsExist(w.state));
        w.action("FileExit1")->trigger();
        QVERIFY(!w.window.isVisible());
        QVERIFY(!w.state.LineList && !w.state.DateList && !w.state.DayCountList);
        // Nothing uses the released lists afterwards.
        w.open(fixture("finds.gpx"));
        QCOMPARE(w.label("lblAnzZeilen")->text(), QStringLiteral("0"));
    }

    void resize_data()
    {
        QTest::addColumn<int>("dh");
        QTest::newRow("taller") << 150;
        QTest::newRow("shorter") << -200;
    }
    void resize()
    {
        QFETCH(int, dh);
        Window w;
        w.showActive();
        const int width = w.window.width();
        const int clientHeight = w.client()->height();
        int gaps[3];
        for (int i = 0; i < 3; ++i)
            gaps[i] = clientHeight - w.pane(Pane(i))->geometry().bottom();
        const int tops[3] = {w.pane("RichEdit1")->y(), w.pane("RichEdit2")->y(), w.pane("RichEdit3")->y()};

        w.window.resize(width + 100, w.window.height() + dh);
        QTRY_COMPARE(w.client()->height(), clientHeight + dh);
        QCOMPARE(w.window.width(), width);
        for (int i = 0; i < 3; ++i) {
            const QRect g = w.pane(Pane(i))->geometry();
            QCOMPARE(clientHeight + dh - g.bottom(), gaps[i]);
            QCOMPARE(g.y(), tops[i]);
        }
    }

    // The pane operations the run uses, on their own.
    void paneOperations_data()
    {
        QTest::addColumn<QStringList>("batch");
        QTest::addColumn<QStringList>("single");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<bool>("scrolls"); // the vertical scroll bar shows only when the text needs it
        QTest::newRow("empty pane") << QStringList() << QStringList() << QString() << qsizetype(0) << false;
        QTest::newRow("empty batch adds nothing")
            << QStringList() << QStringList{u"1\t1"_s} << u"1\t1\n"_s << qsizetype(1) << false;
        QTest::newRow("lines after a batch")
            << QStringList{u"a"_s, u"b"_s} << QStringList{u"c"_s} << u"a\nb\nc\n"_s << qsizetype(3) << false;
        QTest::newRow("empty lines count") << QStringList{QString(), QString()} << QStringList{QString()}
                                           << u"\n\n\n"_s << qsizetype(3) << false;
        QTest::newRow("a wrapped line counts once") << QStringList{QString(400, u'x')} << QStringList()
                                                    << QString(400, u'x') + u'\n' << qsizetype(1) << false;
        QStringList many;
        for (int i = 0; i < 300; ++i)
            many.append(QString::number(i));
        QTest::newRow("a batch taller than the pane")
            << many << QStringList() << paneText(many) << qsizetype(300) << true;
    }
    void paneOperations()
    {
        QFETCH(QStringList, batch);
        QFETCH(QStringList, single);
        QFETCH(QString, text);
        QFETCH(qsizetype, count);
        QFETCH(bool, scrolls);
        Window w;
        w.showActive();
        TStringList lines;
        for (const QString &line : batch)
            lines.Add(line);
        w.window.clearPane(Pane::RichEdit3);
        w.window.appendLines(Pane::RichEdit3, lines);
        for (const QString &line : single)
            w.window.appendLine(Pane::RichEdit3, line);
        QApplication::processEvents();
        QCOMPARE(w.pane("RichEdit3")->toPlainText(), text);
        QCOMPARE(w.window.paneLineCount(Pane::RichEdit3), count);
        QCOMPARE(w.pane("RichEdit3")->verticalScrollBar()->isVisible(), scrolls);
        if (text.startsWith(u"xxx"))
            QVERIFY(w.pane("RichEdit3")->document()->lineCount() > 1); // it did wrap
    }

    // Per-day and distribution lines never wrap, also when the vertical scroll bar narrows the pane. Run by
    // ctest at several resolutions.
    void panesNeverWrap_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<QStringList>("lines");
        QStringList perDay, distribution;
        for (const char *count : {"6", "12", "123", "1999"})
            for (int i = 0; i < 40; ++i)
                perDay.append(u"2009-09-26\t"_s + QString::fromLatin1(count));
        for (const char *row : {"1\t1", "12\t345", "1999\t9999", "999\t12345"})
            for (int i = 0; i < 40; ++i)
                distribution.append(QString::fromLatin1(row));
        QTest::newRow("per-day lines") << int(Pane::RichEdit2) << perDay;
        QTest::newRow("distribution lines") << int(Pane::RichEdit3) << distribution;
    }
    void panesNeverWrap()
    {
        QFETCH(int, pane);
        QFETCH(QStringList, lines);
        Window w;
        w.showActive();
        TStringList list;
        for (const QString &line : lines)
            list.Add(line);
        w.window.appendLines(Pane(pane), list);
        QPlainTextEdit *edit = w.pane(Pane(pane));
        QApplication::processEvents();
        QVERIFY(edit->verticalScrollBar()->isVisible());
        QTextDocument *doc = edit->document();
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            doc->documentLayout()->blockBoundingRect(block); // lays the block out
            const int logical = int(block.text().count(QChar::LineSeparator)) + 1;
            QVERIFY2(block.layout()->lineCount() == logical,
                     qPrintable(QStringLiteral("%1 display lines for %2 lines at %3 dpi")
                                    .arg(block.layout()->lineCount())
                                    .arg(logical)
                                    .arg(w.window.logicalDpiY())));
        }
    }

    // What the run put into a pane is not in its undo history: undo after a run leaves it as filled, and
    // undo after an edit goes back to the run's text, not before it.
    void undoAfterRun_data()
    {
        QTest::addColumn<QString>("pane");
        for (Pane pane : kPanes)
            QTest::newRow(qPrintable(paneName(pane))) << paneName(pane);
    }
    void undoAfterRun()
    {
        QFETCH(QString, pane);
        Window w;
        w.showActive();
        w.open(fixture("finds.gpx"));
        QPlainTextEdit *edit = w.pane(pane.toLatin1().constData());
        const QString filled = edit->toPlainText();
        QVERIFY(!filled.isEmpty());
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->toPlainText(), filled);
        QTest::keyClicks(edit, u"x"_s);
        QCOMPARE(edit->toPlainText().size(), filled.size() + 1);
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->toPlainText(), filled);
    }

    // A pane's text, copied or read back, has a line break after each line, and the pane scrolls over each
    // line, however the batch was stored; a second batch, out of view, counts its lines as the first did.
    void copiedText_data()
    {
        QTest::addColumn<int>("batches");
        QTest::addColumn<int>("size");
        QTest::newRow("one batch") << 1 << 1000;
        QTest::newRow("two batches") << 2 << 1000;
        // Inserted a part of many blocks at a time: a batch of several parts, the last one short.
        QTest::newRow("a batch of parts") << 1 << 10001;
        QTest::newRow("two batches of parts") << 2 << 9000;
    }
    void copiedText()
    {
        QFETCH(int, batches);
        QFETCH(int, size);
        Window w;
        w.showActive();
        QStringList lines;
        for (int batch = 0; batch < batches; ++batch) {
            TStringList list;
            for (int i = 0; i < size; ++i) {
                lines.append(QString::number(batch * size + i));
                list.Add(lines.constLast());
            }
            w.window.appendLines(Pane::RichEdit1, list);
        }
        QPlainTextEdit *edit = w.pane("RichEdit1");
        edit->selectAll();
        QCOMPARE(edit->textCursor().selection().toPlainText(), paneText(lines));
        QCOMPARE(w.window.paneLineCount(Pane::RichEdit1), lines.size());
        // The scroll bar reaches over every line, not over the blocks they are kept in.
        QApplication::processEvents();
        const QScrollBar *bar = edit->verticalScrollBar();
        QVERIFY2(bar->maximum() + bar->pageStep() >= lines.size(),
                 qPrintable(QString::number(bar->maximum())));
    }

    // Every selection gesture works on the lines the pane shows, one at a time, and leaves the view where it
    // is, also where the pane keeps many lines in one block of its text.
    void selectionGestures_data()
    {
        QTest::addColumn<int>("line");        // clicked first
        QTest::addColumn<QString>("gesture"); // "triple click", or keys one after the other
        QTest::addColumn<QString>("copied");
        QTest::newRow("triple click") << 5 << u"triple click"_s << u"Zeile 5"_s;
        QTest::newRow("triple click on a block's last line") << 63 << u"triple click"_s << u"Zeile 63"_s;
        QTest::newRow("Shift+Down") << 5 << u"Home, Shift+Down"_s << u"Zeile 5\n"_s;
        QTest::newRow("Shift+Down over a block's end")
            << 62 << u"Home, Shift+Down, Shift+Down, Shift+Down"_s << u"Zeile 62\nZeile 63\nZeile 64\n"_s;
        QTest::newRow("Shift+Up") << 65 << u"Home, Shift+Up"_s << u"Zeile 64\n"_s;
        QTest::newRow("Home, Shift+End") << 7 << u"Home, Shift+End"_s << u"Zeile 7"_s;
        QTest::newRow("End, Shift+Home") << 64 << u"End, Shift+Home"_s << u"Zeile 64"_s;
    }
    void selectionGestures()
    {
        QFETCH(int, line);
        QFETCH(QString, gesture);
        QFETCH(QString, copied);
        Window w;
        w.showActive();
        TStringList lines;
        qsizetype position = 0;
        for (int i = 0; i < 200; ++i) {
            if (i == line)
                position += 2; // into the line's text
            else if (i < line)
                position += QStringLiteral("Zeile %1").arg(i).size() + 1;
            lines.Add(QStringLiteral("Zeile %1").arg(i));
        }
        w.window.appendLines(Pane::RichEdit1, lines);
        QPlainTextEdit *edit = w.pane(Pane::RichEdit1);
        edit->setFocus();
        edit->verticalScrollBar()->setValue(line - 3);
        QApplication::processEvents();
        const int scrolled = edit->verticalScrollBar()->value();
        QTextCursor at(edit->document());
        at.setPosition(int(position));
        const QPoint point = edit->cursorRect(at).center();
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, point);
        if (gesture == u"triple click") {
            QTest::mouseDClick(edit->viewport(), Qt::LeftButton, {}, point);
            QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, point);
        } else {
            for (const QString &key : gesture.split(u", "_s)) {
                const QKeyCombination combination = QKeySequence::fromString(key)[0];
                QTest::keyClick(edit, combination.key(), combination.keyboardModifiers());
            }
        }
        QApplication::clipboard()->clear();
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), copied);
        QCOMPARE(edit->verticalScrollBar()->value(), scrolled);
    }

    // No combination with Alt edits a pane; the same keys without Alt do.
    void altNeverEdits_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Alt+D") << int(Qt::Key_D) << int(Qt::AltModifier);
        QTest::newRow("Alt+Shift+D") << int(Qt::Key_D) << int(Qt::AltModifier | Qt::ShiftModifier);
        QTest::newRow("Alt+1") << int(Qt::Key_1) << int(Qt::AltModifier);
        QTest::newRow("Alt+Space") << int(Qt::Key_Space) << int(Qt::AltModifier);
        QTest::newRow("Alt+Return") << int(Qt::Key_Return) << int(Qt::AltModifier);
        QTest::newRow("Alt+Backspace") << int(Qt::Key_Backspace) << int(Qt::AltModifier);
#ifndef Q_OS_WIN // where it is AltGr
        QTest::newRow("Ctrl+Alt+D") << int(Qt::Key_D) << int(Qt::AltModifier | Qt::ControlModifier);
#endif
    }
    void altNeverEdits()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Window w;
        w.showActive();
        w.open(fixture("finds.gpx"));
        for (Pane pane : kPanes) {
            QPlainTextEdit *edit = w.pane(pane);
            edit->setFocus();
            edit->moveCursor(QTextCursor::End);
            QTest::keyClicks(edit, u"ab"_s); // something a Backspace could take back
            const QString before = edit->toPlainText();
            QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QCOMPARE(edit->toPlainText(), before);
        }
        // Without Alt the key does edit: the test's key reaches the pane.
        if (modifiers == Qt::AltModifier) {
            QPlainTextEdit *edit = w.pane("RichEdit1");
            const QString before = edit->toPlainText();
            QTest::keyClick(edit, Qt::Key(key));
            QVERIFY(edit->toPlainText() != before);
        }
    }

    // A file dropped onto any part of the window is opened, not inserted into a pane; what the window cannot
    // open is refused.
    void drop_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("opens");
        const QUrl finds = QUrl::fromLocalFile(fixture("finds.gpx"));
        const QUrl upper =
            QUrl::fromLocalFile(writeFile(u"GROSS.GPX"_s, header("Gross") + logBytes("2021-01-01")));
        const QUrl text =
            QUrl::fromLocalFile(writeFile(u"notiz.txt"_s, header("Text") + logBytes("2021-01-01")));
        for (const char *target :
             {"RichEdit1", "RichEdit2", "lblFinder", "Label2", "GroupBox1", "centralWidget"})
            QTest::newRow(target) << QString::fromLatin1(target) << QList<QUrl>{finds} << true;
        QTest::newRow("upper-case suffix") << "RichEdit3" << QList<QUrl>{upper} << true;
        // A pocket query's archive: the run reads its GPX member, whatever the case of the suffix.
        QTest::newRow("ZIP archive") << "RichEdit2" << QList<QUrl>{QUrl::fromLocalFile(fixture("finds.zip"))}
                                     << true;
        QFile zip(fixture("finds.zip"));
        QVERIFY(zip.open(QIODevice::ReadOnly));
        QTest::newRow("ZIP archive, upper-case suffix")
            << "lblFinder" << QList<QUrl>{QUrl::fromLocalFile(writeFile(u"FUNDE.ZIP"_s, zip.readAll()))}
            << true;
        QTest::newRow("several files: the first") << "RichEdit1" << QList<QUrl>{finds, upper} << true;
        QTest::newRow("not a GPX file") << "RichEdit1" << QList<QUrl>{text} << false;
        QTest::newRow("first of several not a GPX file") << "lblPQ" << QList<QUrl>{text, finds} << false;
        QTest::newRow("not a local file")
            << "RichEdit2" << QList<QUrl>{QUrl(u"https://example.org/finds.gpx"_s)} << false;
    }
    void drop()
    {
        QFETCH(QString, target);
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, opens);
        Window w;
        w.showActive();
        QWidget *widget = w.window.findChild<QWidget *>(target);
        QVERIFY(widget);
        if (auto *edit = qobject_cast<QPlainTextEdit *>(widget))
            widget = edit->viewport();
        QMimeData data;
        data.setUrls(urls);
        data.setText(urls.first().toString()); // as file managers also offer it
        const QPoint at(widget->width() / 2, widget->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &enter);
        QCOMPARE(enter.isAccepted(), opens);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &drop);
        QTest::qWait(0);
        QApplication::processEvents();
        QVERIFY(!w.window.runInProgress());
        if (opens) {
            compareWithReport(w, *reportOf({urls.first().toLocalFile()}));
        } else {
            QCOMPARE(w.label("lblAnzZeilen")->text(), u"0"_s);
            for (Pane pane : kPanes)
                QVERIFY2(w.pane(pane)->toPlainText().isEmpty(), qPrintable(paneName(pane)));
        }
        QVERIFY(w.errors.isEmpty());
    }

    // While a run lets messages through, a drop is refused, as the open action is.
    void dropDuringRun()
    {
        Window w;
        w.showActive();
        const QString other = writeFile(u"dropped.gpx"_s, header("Fallen") + logBytes("2001-01-01"));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(other)});
        bool seen = false, accepted = true;
        QTimer::singleShot(0, &w.window, [&] {
            seen = true;
            QWidget *viewport = w.pane("RichEdit1")->viewport();
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &enter);
            accepted = enter.isAccepted();
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &drop);
        });
        w.open(fixture("finds.gpx"));
        QApplication::processEvents();
        QVERIFY(seen);
        QVERIFY(!accepted);
        compareWithReport(w, *reportOf({fixture("finds.gpx")}));
    }

    // A label hides what a longer label before it runs on under it, and shows its whole value as a tip.
    void overlappingLabels()
    {
        Window w;
        w.showActive();
        QLabel *finder = w.label("lblFinder");
        QLabel *caches = w.label("Label3");
        QWidget *box = w.window.findChild<QWidget *>(u"GroupBox1"_s);
        const QRect cachesArea = caches->geometry();
        // A label's own background is the colour around it: inside the label and beside it alike.
        const QImage all = box->grab().toImage();
        const qreal ratio = all.devicePixelRatio();
        const auto pixel = [&](int x, int y) { return all.pixelColor(qRound(x * ratio), qRound(y * ratio)); };
        const int gap = w.label("lblAnzZeilen")->geometry().right() + 3; // no label there
        QCOMPARE(pixel(cachesArea.left() + 1, cachesArea.top() + 1), pixel(gap, cachesArea.top() + 1));
        const QImage alone = box->grab(cachesArea).toImage();
        const QString longFinder = u"1234567 - Müller & Söhne Geocaching-Verein"_s;
        w.window.setLabel(Label::lblFinder, longFinder);
        QVERIFY(!finder->geometry().intersects(cachesArea));
        QCOMPARE(box->grab(cachesArea).toImage(), alone);
        // A value that looks like markup is shown as it stands in the tooltip, and the screen reader gets it
        // as plain text.
        w.window.setLabel(Label::lblPQ, u"<b>fett</b>"_s);
        QCOMPARE(QTextDocumentFragment::fromHtml(w.label("lblPQ")->toolTip()).toPlainText(),
                 u"<b>fett</b>"_s);
        QCOMPARE(w.label("lblPQ")->accessibleDescription(), u"<b>fett</b>"_s);
    }

    // The query name and the finder end in "…" before the next label begins, at every scale; the whole text
    // is their tooltip (plain text, which Qt neither wraps nor reads as markup), is in the name a screen
    // reader speaks, and is what a selection up to the "…" copies.
    void elidedLabels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("next"); // the label it must end before
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        QTest::newRow("finder of 27 characters") << "lblFinder"
                                                 << "Label3"
                                                 << "47110 - Geocaching Team Ulm" << true;
        QTest::newRow("finder of 40 characters") << "lblFinder"
                                                 << "Label3"
                                                 << "12345678 - Müller & Söhne Geocaching e.V" << true;
        QTest::newRow("short finder stays whole") << "lblFinder"
                                                  << "Label3"
                                                  << "7 - Jo" << false;
        QTest::newRow("long query name") << "lblPQ"
                                         << "lblFinder"
                                         << "My Finds Pocket Query vom 17. Dezember 2026" << true;
        QTest::newRow("short query name stays whole") << "lblPQ"
                                                      << "lblFinder"
                                                      << "Funde" << false;
    }
    void elidedLabels()
    {
        QFETCH(QString, name);
        QFETCH(QString, next);
        QFETCH(QString, text);
        QFETCH(bool, cut);
        Window w;
        w.showActive();
        QLabel *label = w.label(qPrintable(name));
        w.window.setLabel(name == u"lblPQ"_s ? Label::lblPQ : Label::lblFinder, text);
        QVERIFY2(label->geometry().right() < w.label(qPrintable(next))->x(),
                 qPrintable(u"%1 bis %2, %3 ab %4"_s.arg(name)
                                .arg(label->geometry().right())
                                .arg(next)
                                .arg(w.label(qPrintable(next))->x())));
        QCOMPARE(label->text().endsWith(u'…'), cut);
        QCOMPARE(label->text() == text, !cut);
        if (cut)
            QVERIFY(text.startsWith(label->text().chopped(1)));
        QCOMPARE(label->toolTip(), text);
        QVERIFY(label->accessibleName().endsWith(text));
        QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        // Copied, a selection up to the "…" gives the whole text; one that ends before it, what it selects.
        label->setSelection(0, int(label->text().size()));
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), text);
        label->setSelection(2, 3);
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), text.mid(2, 3));
    }

    // What a screen reader is told: the panes by their names, each value with its caption, and no markup.
    void accessibleNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("left pane") << "RichEdit1"
                                   << "Funddaten";
        QTest::newRow("middle pane") << "RichEdit2"
                                     << "Funde pro Tag";
        QTest::newRow("right pane") << "RichEdit3"
                                    << "Verteilung";
        QTest::newRow("line count") << "lblAnzZeilen"
                                    << "Anzahl Zeilen: 22";
        QTest::newRow("query name, markup as text") << "lblPQ"
                                                    << "Pocket Query: <b>fett</b> & Co";
        QTest::newRow("finder") << "lblFinder"
                                << "Finder: 99 - Jörg";
        QTest::newRow("finds") << "lblAnz"
                               << "Caches: 2";
        QTest::newRow("distribution rows") << "lblTage"
                                           << "Tage: 1";
    }
    void accessibleNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, spoken);
        Window w;
        w.showActive();
        w.open(writeFile(u"benannt.gpx"_s, header("&lt;b&gt;fett&lt;/b&gt; &amp; Co") +
                                               logBytes("2024-01-01", "Found it", "Jörg") +
                                               logBytes("2024-01-02") + "</gpx>\n"));
        QVERIFY(w.errors.isEmpty());
        QWidget *widget = w.window.findChild<QWidget *>(name);
        QVERIFY(widget);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), spoken);
        const QString description = accessible->text(QAccessible::Description);
        QVERIFY2(!description.contains(u"<p"_s) && !description.contains(u"style="_s),
                 qPrintable(description));
    }

    // Every action without the mouse: its shortcut, or F10 and the item's access key. F10 opens "Datei",
    // which has no access key of its own.
    void keyboard_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("action"); // what the keys did: open, show, save, exit
        QTest::newRow("Ctrl+O opens") << "Ctrl+O"
                                      << "open";
        QTest::newRow("Ctrl+B shows the report") << "Ctrl+B"
                                                 << "show";
        QTest::newRow("Ctrl+S saves the report") << "Ctrl+S"
                                                 << "save";
        QTest::newRow("F10 then f opens") << "F10, F"
                                          << "open";
        QTest::newRow("F10 then a shows the report") << "F10, A"
                                                     << "show";
        QTest::newRow("F10 then s saves the report") << "F10, S"
                                                     << "save";
        QTest::newRow("F10 then b ends the program") << "F10, B"
                                                     << "exit";
    }
    void keyboard()
    {
        QFETCH(QString, keys);
        QFETCH(QString, action);
        Window w;
        w.showActive();
        w.open(fixture("finds.gpx"));
        w.pane("RichEdit1")->setFocus();
        QStringList done;
        dialogsOf(w.window).setNextFileName(
            writeFile(u"zweite.gpx"_s, header("Zweite") + logBytes("2024-01-01")));
        dialogsOf(w.window).setBrowserHook([&](const QUrl &) {
            done << u"show"_s;
            return true;
        });
        dialogsOf(w.window).setSaveDialogHook([&](QFileDialog &) {
            done << u"save"_s;
            return QString();
        });
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(u"cache"_s)));
        const auto restore = qScopeGuard([] { qunsetenv("XDG_CACHE_HOME"); });
        const QKeySequence sequence = QKeySequence::fromString(keys);
        for (int i = 0; i < sequence.count(); ++i) {
            QWidget *target = QApplication::activePopupWidget();
            if (!target)
                target = QApplication::focusWidget() ? QApplication::focusWidget() : &w.window;
            QTest::keyClick(target, sequence[i].key(), sequence[i].keyboardModifiers());
            if (sequence[i].key() == Qt::Key_F10)
                QTRY_VERIFY(w.window.findChild<QMenu *>(u"Datei1"_s)->isVisible());
        }
        if (w.label("lblPQ")->text() == u"Zweite"_s)
            done << u"open"_s;
        if (!w.window.isVisible())
            done << u"exit"_s;
        QCOMPARE(done, QStringList{action});
        QVERIFY(w.errors.isEmpty());
    }

    // "Bericht anzeigen" writes the page `fundtage-cli --html` writes into the user's cache folder, one file
    // replaced each time, and hands it to the browser; a failure of either is a German message in the box.
    void showReport_data()
    {
        QTest::addColumn<QString>("cache");   // XDG_CACHE_HOME below the test's folder
        QTest::addColumn<bool>("browser");    // whether the browser starts
        QTest::addColumn<QString>("message"); // how the message begins; empty: none
        QTest::newRow("shown in the browser") << "cache" << true << QString();
        QTest::newRow("cache folder made where missing") << "neu/cache" << true << QString();
        QTest::newRow("no browser") << "cache" << false << "Der Bericht „";
        QTest::newRow("cache folder cannot be made") << "datei/cache" << true << "Der Bericht „";
    }
    void showReport()
    {
        QFETCH(QString, cache);
        QFETCH(bool, browser);
        QFETCH(QString, message);
        QTemporaryDir home;
        QFile blocker(home.filePath(u"datei"_s)); // a file where a folder would have to be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(cache)));
        const auto restore = qScopeGuard([] { qunsetenv("XDG_CACHE_HOME"); });
        Window w;
        QVERIFY(!w.action("FileShowReport1")->isEnabled());
        const QString finds = fixture("finds.gpx");
        w.open(finds);
        QStringList opened;
        dialogsOf(w.window).setBrowserHook([&](const QUrl &url) {
            opened << url.toLocalFile();
            return browser;
        });
        const QString page =
            QDir(home.filePath(cache)).filePath(QApplication::applicationName() + u"/bericht.html"_s);
        for (int shown = 1; shown <= 2; ++shown) {
            w.action("FileShowReport1")->trigger();
            if (!message.isEmpty()) {
                QCOMPARE(w.errors.size(), shown);
                QVERIFY2(w.errors.last().text.startsWith(message), qPrintable(w.errors.last().text));
                QVERIFY(w.errors.last().errorIcon);
                continue;
            }
            QVERIFY(w.errors.isEmpty());
            QCOMPARE(opened, QStringList(shown, page));
            QCOMPARE(fileBytes(page), cliPage({finds}));
            QCOMPARE(QDir(QFileInfo(page).absolutePath()).entryList(QDir::Files),
                     QStringList{u"bericht.html"_s});
        }
        QCOMPARE(opened.size(), browser && message.isEmpty() ? 2 : browser ? 0 : 2);
    }

    // What the run noticed is shown with the error that ended it, below the message, or after a completed
    // run in a box of the same kind with the information icon; a run with nothing amiss shows no box.
    void runWarningsBox_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("warned");
        QTest::newRow("gzip file: the error and why")
            << writeFile(u"gepackt.gpx"_s, QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xab\xcd", 12))
            << true << true;
        QTest::newRow("cache listing: completed, with the finders")
            << writeFile(u"listing.gpx"_s,
                         header("Listing") + listingLog("1", "Anna") + listingLog("2", "Bert") + "</gpx>\n")
            << false << true;
        QTest::newRow("an error alone") << writeFile(u"leer.gpx"_s, "") << true << false;
        QTest::newRow("nothing amiss: no box") << fixture("finds.gpx") << false << false;
    }
    void runWarningsBox()
    {
        QFETCH(QString, file);
        QFETCH(bool, fails);
        QFETCH(bool, warned);
        QString error;
        QStringList warnings;
        reportOf({file}, &error, &warnings);
        QCOMPARE(!error.isNull(), fails);
        QCOMPARE(!warnings.isEmpty(), warned);

        Window w;
        w.open(file);
        if (!fails && !warned) {
            QVERIFY(w.errors.isEmpty());
            return;
        }
        QCOMPARE(w.errors.size(), 1);
        const ShownError &box = w.errors[0];
        QCOMPARE(box.title, ::defaultTitle(QApplication::applicationFilePath()));
        QCOMPARE(box.text, fails ? error : QString());
        QCOMPARE(box.warnings, warnings);
        for (const QString &warning : warnings)
            QVERIFY2(box.warningsShown.contains(warning), qPrintable(box.warningsShown));
        QCOMPARE(box.errorIcon, fails);
        QCOMPARE(box.informationIcon, !fails);
        QCOMPARE(box.buttons, QStringList{u"OK"_s});
        if (!fails)
            QVERIFY(box.afterRun);
    }

    // Each line of an error message reads as one line in the box, which grows wider for it, beyond a message
    // box's 1000 pixels where the screen is wider (ctest runs this on a 2560 pixels wide screen, too); what
    // is wider than the screen wraps within it.
    void errorBoxLines_data()
    {
        QTest::addColumn<int>("nameLength"); // of the missing file's name
        QTest::newRow("name of 60 characters") << 60;
        QTest::newRow("name of 200 characters, over 1000 pixels") << 200;
        QTest::newRow("name of 600 characters, wider than the screen") << 600;
    }
    void errorBoxLines()
    {
        QFETCH(int, nameLength);
        Window w;
        w.showActive();
        const QString longName = QString(nameLength - 4, u'x') + u".gpx"_s;
        QString shown;
        int lineHeight = 0, textHeight = 0, longest = 0, boxWidth = 0;
        dialogsOf(w.window).setMessageBoxHook([&](ErrorBox &box) {
            box.show();
            const QLabel *text = box.textLabel();
            shown = box.text();
            for (const QString &line : shown.split(u'\n'))
                longest = qMax(longest, text->fontMetrics().horizontalAdvance(line));
            lineHeight = text->fontMetrics().lineSpacing();
            textHeight = text->contentsRect().height();
            boxWidth = box.frameGeometry().width();
            box.hide();
        });
        w.open(m_dir.filePath(longName));
        QVERIFY(shown.contains(longName));
        const int expectedLines = int(shown.count(u'\n')) + 1;
        QVERIFY(expectedLines >= 2);
        const int screenWidth = w.window.screen()->availableGeometry().width();
        QVERIFY2(boxWidth <= screenWidth,
                 qPrintable(QStringLiteral("%1 px on %2").arg(boxWidth).arg(screenWidth)));
        const QString figures = QStringLiteral("%1 px for %2 lines of %3 px, longest %4 px, box %5 px on %6")
                                    .arg(textHeight)
                                    .arg(expectedLines)
                                    .arg(lineHeight)
                                    .arg(longest)
                                    .arg(boxWidth)
                                    .arg(screenWidth);
        if (longest < screenWidth * 9 / 10)
            QVERIFY2(textHeight < (expectedLines + 1) * lineHeight, qPrintable(figures));
        else // wrapped, and every part still shown
            QVERIFY2(textHeight >= (expectedLines + 1) * lineHeight, qPrintable(figures));
    }

    // A file named on the command line is run once the window is painted as a run from the menu finds it:
    // reset labels and empty panes on the screen, not a black window for the time of the load.
    void paintedBeforeArgumentRun()
    {
        struct PaintLog : QObject
        {
            QSet<QObject *> painted;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    painted.insert(watched);
                return false;
            }
        } log;
        Window w;
        const QList<QObject *> watched = {w.label(Label::lblAnzZeilen), w.pane(Pane::RichEdit1)->viewport(),
                                          w.pane(Pane::RichEdit3)->viewport()};
        for (QObject *o : watched)
            o->installEventFilter(&log);
        bool ran = false;
        QSet<QObject *> paintedBefore;
        QString labelBefore;
        afterFirstPaint(w.window, [&] {
            ran = true;
            paintedBefore = log.painted;
            labelBefore = w.label(Label::lblAnzZeilen)->text();
            w.window.FileOpen1Accept(fixture("finds.gpx"));
        });
        QVERIFY(!ran);
        w.window.show();
        QTRY_VERIFY(ran);
        for (QObject *o : watched)
            QVERIFY2(paintedBefore.contains(o), qPrintable(o->objectName() + o->parent()->objectName()));
        QCOMPARE(labelBefore, u"0"_s);
        QCOMPARE(w.label(Label::lblAnz)->text(), u"6"_s);
    }

    // After a run the open dialog starts in the folder of the file opened last, if that folder could be
    // read; else in the last one that could.
    void dialogStartsInLastFolder_data()
    {
        QTest::addColumn<QString>("second"); // opened after a file in a readable folder; empty: none
        QTest::addColumn<bool>("moves");     // the dialog starts in the second file's folder
        QTest::newRow("a readable folder") << u"anders/anders.gpx"_s << true;
        QTest::newRow("a missing folder") << u"fehlt/anders.gpx"_s << false;
        QTest::newRow("a file in place of the folder") << u"datei/anders.gpx"_s << false;
        QTest::newRow("a folder without permission") << u"gesperrt/anders.gpx"_s << false;
    }
    void dialogStartsInLastFolder()
    {
        QFETCH(QString, second);
        QFETCH(bool, moves);
        QTemporaryDir root;
        const QDir dir(root.path());
        for (const QString &sub : {u"erster"_s, u"anders"_s, u"gesperrt"_s})
            QVERIFY(dir.mkdir(sub));
        for (const QString &file :
             {u"erster/funde.gpx"_s, u"anders/anders.gpx"_s, u"gesperrt/anders.gpx"_s, u"datei"_s})
            QVERIFY(QFile::copy(fixture("finds.gpx"), dir.filePath(file)));
        QVERIFY(QFile::setPermissions(dir.filePath(u"gesperrt"_s), QFileDevice::Permissions()));
        const auto unlock = qScopeGuard([&] {
            QFile::setPermissions(dir.filePath(u"gesperrt"_s),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        if (second.startsWith(u"gesperrt"_s) && QFileInfo(dir.filePath(u"gesperrt"_s)).isReadable())
            QSKIP("the permissions do not bind this user (root)");

        Window w;
        w.showActive();
        w.open(dir.filePath(u"erster/funde.gpx"_s));
        w.open(dir.filePath(second));
        QString folder;
        QTimer::singleShot(0, &w.window, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            folder = dialog->directory().absolutePath();
            dialog->reject();
        });
        w.action("FileOpen1")->trigger();
        const QString expected =
            moves ? QFileInfo(dir.filePath(second)).absolutePath() : dir.filePath(u"erster"_s);
        QCOMPARE(folder, QDir(expected).absolutePath());
    }

    // "Bericht speichern..." is there once a run has completed and saves the page the CLI writes for the last
    // completed run; a run that fails leaves the last completed one to be saved.
    void saveReport_data()
    {
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>(
            "cliFiles"); // the CLI's --html for these writes the same page; none: disabled
        const QString finds = fixture("finds.gpx");
        const QString empty = writeFile(u"leer.gpx"_s, "");
        const QString other = writeFile(u"zweite.gpx"_s, header("Zweite & <Dritte>") +
                                                             logBytes("2024-02-29", "Found it", "Zweiter") +
                                                             logBytes("2024-03-01", "Attended") + "</gpx>\n");
        QTest::newRow("fresh window") << QStringList() << QStringList();
        QTest::newRow("after a completed run") << QStringList{finds} << QStringList{finds};
        QTest::newRow("after a failed run only") << QStringList{empty} << QStringList();
        QTest::newRow("failed run after a completed one") << QStringList{finds, empty} << QStringList{finds};
        QTest::newRow("the second of two completed runs")
            << QStringList{finds, other} << QStringList{finds, other};
    }
    void saveReport()
    {
        QFETCH(QStringList, opened);
        QFETCH(QStringList, cliFiles);
        Window w;
        w.showActive();
        for (const QString &file : opened)
            w.open(file);
        QAction *save = w.action("FileSaveReport1");
        QCOMPARE(save->isEnabled(), !cliFiles.isEmpty());
        if (cliFiles.isEmpty())
            return;

        QTemporaryDir out;
        const QString target = out.filePath(u"bericht.html"_s);
        QStringList filters;
        QString suffix, folder, title;
        QStringList selected;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        dialogsOf(w.window).setSaveDialogHook([&](QFileDialog &dialog) {
            filters = dialog.nameFilters();
            suffix = dialog.defaultSuffix();
            folder = dialog.directory().absolutePath();
            selected = dialog.selectedFiles();
            mode = dialog.acceptMode();
            title = dialog.windowTitle();
            return target;
        });
        const qsizetype errorsBefore = w.errors.size(); // a failed run has shown its own
        save->trigger();
        QCOMPARE(w.errors.size(), errorsBefore);
        QCOMPARE(filters, QStringList{u"HTML-Dateien (*.html)"_s});
        QCOMPARE(suffix, u"html"_s);
        QCOMPARE(mode, QFileDialog::AcceptSave);
        const QFileInfo reported(cliFiles.last());
        QCOMPARE(folder, reported.absolutePath());
        QCOMPARE(selected,
                 QStringList{QDir(folder).filePath(reported.completeBaseName() + u"-bericht.html"_s)});
        QVERIFY2(title.contains(reported.fileName()), qPrintable(title));
        const QByteArray expected = cliPage(cliFiles);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(fileBytes(target), expected);
    }

    // A name that is not UTF-8 (a Latin-1 "ä") opens as the bytes it has; the page saved onto it would
    // replace the export it is made from, and is refused.
    void saveReportOntoTheAnalysedFile()
    {
        const QByteArray content = fileBytes(fixture("finds.gpx"));
        const QByteArray name = QFile::encodeName(m_dir.path()) + "/f\xE4nde.gpx";
        std::FILE *file = std::fopen(name.constData(), "wb");
        QVERIFY(file);
        std::fwrite(content.constData(), 1, size_t(content.size()), file);
        std::fclose(file);
        const QString path = decodeFileName(name);

        Window w;
        w.showActive();
        w.open(path);
        QVERIFY(w.errors.isEmpty());
        QCOMPARE(w.label(Label::lblAnz)->text(), u"6"_s);
        dialogsOf(w.window).setSaveDialogHook([&](QFileDialog &) { return path; });
        w.action("FileSaveReport1")->trigger();
        QCOMPARE(w.errors.size(), 1);
        QVERIFY2(w.errors[0].text.contains(u"wäre dieselbe Datei"_s), qPrintable(w.errors[0].text));
        file = std::fopen(name.constData(), "rb");
        QVERIFY(file);
        QByteArray kept(content.size() + 1, Qt::Uninitialized);
        kept.truncate(qsizetype(std::fread(kept.data(), 1, size_t(kept.size()), file)));
        std::fclose(file);
        std::remove(name.constData()); // Qt's removal of the folder cannot name it
        QCOMPARE(kept, content);
    }

    // "Vorschläge laden..." reads listings once, before or after a run: every page saved from then on
    // suggests their caches, with the listings' warnings among its notes, and a listing without caches gets
    // its box.
    void suggestionsReachTheSavedPage()
    {
        QStringList listing = gpx::header();
        listing += {u"  <wpt lat=\"50.1\" lon=\"8.6\">"_s,
                    u"    <time>2009-05-01T00:00:00</time>"_s,
                    u"    <name>GCZZ1</name>"_s,
                    u"    <groundspeak:cache id=\"9\" archived=\"False\">"_s,
                    u"      <groundspeak:name>Zeche</groundspeak:name>"_s,
                    u"      <groundspeak:type>Wherigo Cache</groundspeak:type>"_s,
                    u"      <groundspeak:difficulty>5</groundspeak:difficulty>"_s,
                    u"      <groundspeak:terrain>5</groundspeak:terrain>"_s,
                    u"      <groundspeak:logs>"_s,
                    u"      </groundspeak:logs>"_s,
                    u"    </groundspeak:cache>"_s,
                    u"  </wpt>"_s,
                    u"</gpx>"_s};
        const QString listingFile = writeFile(u"pq.gpx"_s, gpx::bytes(listing));
        const QString emptyFile =
            writeFile(u"leer.gpx"_s, gpx::bytes(gpx::header() + QStringList{u"</gpx>"_s}));

        Window w;
        w.showActive();
        dialogsOf(w.window).setNextFileName(emptyFile);
        w.action("FileLoadSuggestions1")->trigger();
        QCOMPARE(w.errors.size(), 1);
        QVERIFY(w.errors[0].informationIcon);
        QVERIFY2(w.errors[0].warnings.join(u' ').contains(u"enthält keine Caches"_s),
                 qPrintable(w.errors[0].warnings.join(u' ')));
        dialogsOf(w.window).setNextFileName(listingFile);
        w.action("FileLoadSuggestions1")->trigger();
        QCOMPARE(w.errors.size(), 1);
        w.open(fixture("finds.gpx"));
        QCOMPARE(w.errors.size(), 1);
        const QString page = m_dir.filePath(u"bericht.html"_s);
        dialogsOf(w.window).setSaveDialogHook([&](QFileDialog &) { return page; });
        w.action("FileSaveReport1")->trigger();
        QCOMPARE(w.errors.size(), 1);
        const QString html = QString::fromUtf8(fileBytes(page));
        QVERIFY(html.contains(u"Die besten Kandidaten"_s));
        QVERIFY(html.contains(
            u"<a href=\"https://coord.info/GCZZ1\" target=\"_blank\" rel=\"noopener noreferrer\">"
            u"GCZZ1</a> Zeche (Wherigo-Cache, D5/T5)"_s));
    }

    // The real save dialog, its suggestion accepted as it stands: the page lands beside the analysed file.
    void saveReportDialog()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(u"meine funde.gpx"_s);
        QVERIFY(QFile::copy(fixture("finds.gpx"), file));
        Window w;
        w.showActive();
        w.open(file);
        QTimer::singleShot(0, &w.window, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            static_cast<QDialog *>(dialog)->accept(); // what its "Speichern" button does
        });
        w.action("FileSaveReport1")->trigger();
        QVERIFY(w.errors.isEmpty());
        QCOMPARE(fileBytes(folder.filePath(u"meine funde-bericht.html"_s)), cliPage({file}));
    }

    // A page that cannot be written is a German message in the error box; a cancelled dialog writes nothing.
    void saveReportFails_data()
    {
        QTest::addColumn<QString>("target");  // relative to a fresh folder; empty: cancelled
        QTest::addColumn<QString>("message"); // how the message begins; empty: none
        QTest::newRow("missing folder") << u"fehlt/bericht.html"_s << u"Der Bericht „"_s;
        QTest::newRow("a folder of that name") << u"ordner"_s << u"Der Bericht „"_s;
        QTest::newRow("cancelled") << QString() << QString();
    }
    void saveReportFails()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        QTemporaryDir out;
        QVERIFY(QDir(out.path()).mkdir(u"ordner"_s));
        const QString path = target.isEmpty() ? QString() : out.filePath(target);
        Window w;
        w.open(fixture("finds.gpx"));
        dialogsOf(w.window).setSaveDialogHook([&](QFileDialog &) { return path; });
        w.action("FileSaveReport1")->trigger();
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{u"ordner"_s});
        if (message.isEmpty()) {
            QVERIFY(w.errors.isEmpty());
            return;
        }
        QCOMPARE(w.errors.size(), 1);
        QVERIFY2(w.errors[0].text.startsWith(message + QDir::toNativeSeparators(path) + u"“"_s),
                 qPrintable(w.errors[0].text));
        QCOMPARE(w.errors[0].title, ::defaultTitle(QApplication::applicationFilePath()));
        QVERIFY(w.errors[0].errorIcon);
        // Still ready: the report can be saved elsewhere.
        QVERIFY(w.action("FileSaveReport1")->isEnabled());
    }

    void arguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        const int window = int(StartRequest::Kind::Window), usage = int(StartRequest::Kind::Usage),
                  version = int(StartRequest::Kind::Version);
        QTest::newRow("none") << QStringList() << window << QString();
        QTest::newRow("one file") << QStringList{u"a.gpx"_s} << window << u"a.gpx"_s;
        QTest::newRow("several files: the first")
            << QStringList{u"a.gpx"_s, u"b.gpx"_s} << window << u"a.gpx"_s;
        QTest::newRow("--help") << QStringList{u"--help"_s} << usage << QString();
        QTest::newRow("-h after a file") << QStringList{u"a.gpx"_s, u"-h"_s} << usage << QString();
        QTest::newRow("--version") << QStringList{u"--version"_s} << version << QString();
        QTest::newRow("unknown option") << QStringList{u"--jetzt"_s} << usage << QString();
        QTest::newRow("-- before a name like an option")
            << QStringList{u"--"_s, u"--help"_s} << window << u"--help"_s;
        QTest::newRow("a lone dash is a name") << QStringList{u"-"_s} << window << u"-"_s;
    }
    void arguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, kind);
        QFETCH(QString, file);
        const StartRequest request = parseArguments(arguments);
        QCOMPARE(int(request.kind), kind);
        QCOMPARE(request.file, file);
    }

    // The program itself: --help and --version answer on standard output without a window (no display is
    // there to open one), and a file named on the command line is analysed at once.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("output");
        QTest::newRow("--help") << QStringList{u"--help"_s} << u"Aufruf: fundtage [DATEI]"_s;
        QTest::newRow("--version") << QStringList{u"--version"_s} << u"fundtage " FUNDTAGE_VERSION ""_s;
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, output);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(FUNDTAGE_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(QString::fromLocal8Bit(program.readAllStandardOutput()).startsWith(output + u'\n'),
                 qPrintable(output));
    }
};

int main(int argc, char *argv[])
{
    return windowtest::runTests<TestWindow>(argc, argv);
}

#include "test_window.moc"
