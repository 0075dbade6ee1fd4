// The main window on the offscreen platform, driven as a user would: through its actions, with the open
// dialog and the message box replaced by the window's seams.

#include "Main_Unit.h"
#include "Startup.h"

#include "analysis/AnalysisRun.h"
#include "analysis/Global_Unit.h"
#include "cli/ReportView.h"
#include "platform/RunError.h"
#include "platform/TStringList.h"

#include <QAction>        // for QAction
#include <QApplication>   // for QApplication
#include <QCloseEvent>    // for QCloseEvent
#include <QFileDialog>    // for QFileDialog
#include <QFontInfo>      // for QFontInfo
#include <QFontMetricsF>  // for QFontMetricsF
#include <QGroupBox>      // for QGroupBox
#include <QImage>         // for QImage
#include <QLabel>         // for QLabel
#include <QMenu>          // for QMenu
#include <QMessageBox>    // for QMessageBox
#include <QPlainTextEdit> // for QPlainTextEdit
#include <QScrollBar>     // for QScrollBar
#include <QTemporaryDir>  // for QTemporaryDir
#include <QTest>          // for QTest
#include <QTimer>         // for QTimer

#include <climits>
#include <functional>
#include <memory>

Q_DECLARE_METATYPE(std::function<void(TfrmMain &)>)

using namespace Qt::StringLiterals;

namespace {

using Label = RunView::Label;
using Pane = RunView::Pane;

const char *const kLabelNames[] = {"lblAnzZeilen", "lblPQ", "lblFinder", "lblAnz", "lblTage"};
const char *const kPaneNames[] = {"RichEdit1", "RichEdit2", "RichEdit3"};

QString Fixture(const char *name)
{
    return QStringLiteral(FUNDTAGE_TEST_DATA "/") + QString::fromLatin1(name);
}

// The header of an export: the query name on the third line, nothing else that the scan looks at before
// line 10.
QByteArray Header(const char *queryName)
{
    QByteArray header = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<gpx>\n  <name>";
    header += queryName;
    header += "</name>\n";
    for (int i = 3; i < 10; ++i)
        header += "  <desc>-</desc>\n";
    return header;
}

QByteArray Log(const char *date, const char *type = "Found it")
{
    return QByteArray("        <groundspeak:log id=\"1\">\n          <groundspeak:date>") + date +
           "T12:00:00Z</groundspeak:date>\n          <groundspeak:type>" + type + "</groundspeak:type>\n";
}

// What a shown error box looked like.
struct ErrorBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

// One window over its own shared state, so that no finder carries over from another test.
struct Window
{
    SharedState state;
    TfrmMain window{state, WindowFontFamily()};
    QList<ErrorBox> errors;

    Window()
    {
        window.setMessageBoxHook([this](QMessageBox &box) {
            errors.append({box.windowTitle(), box.text(), box.icon(), box.standardButtons()});
        });
    }

    QAction *action(const char *name) const { return window.findChild<QAction *>(QString::fromLatin1(name)); }
    QLabel *label(const char *name) const { return window.findChild<QLabel *>(QString::fromLatin1(name)); }
    QPlainTextEdit *pane(const char *name) const
    {
        return window.findChild<QPlainTextEdit *>(QString::fromLatin1(name));
    }
    QWidget *client() const { return window.centralWidget(); }

    // The user opens `path` through the menu action.
    void open(const QString &path)
    {
        window.setNextFileName(path);
        action("FileOpen1")->trigger();
    }

    void showActive()
    {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

// The pane's text after the lines were appended: each line followed by a line break.
QString PaneText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + u'\n';
    return text;
}

// Every label and pane of the window against what the same runs show the CLI's view.
void CompareWithReport(const Window &w, const ReportView &report)
{
    for (int i = 0; i < 5; ++i)
        QCOMPARE(w.label(kLabelNames[i])->text(), report.label(Label(i)));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(w.pane(kPaneNames[i])->toPlainText(), PaneText(report.pane(Pane(i))));
        QCOMPARE(w.window.PaneLineCount(Pane(i)), report.PaneLineCount(Pane(i)));
    }
}

// Runs the files one after the other the way the CLI does and returns the last run's view and error.
std::unique_ptr<ReportView> ReportOf(const QStringList &paths, QString *error = nullptr)
{
    SharedState state;
    state.CreateLists();
    std::unique_ptr<ReportView> report;
    for (const QString &path : paths) {
        report = std::make_unique<ReportView>();
        try {
            AnalysisRun(state, *report, path);
        } catch (const RunError &e) {
            if (error)
                *error = e.message();
        }
    }
    return report;
}

bool ListsExist(const SharedState &state)
{
    return state.LineList && state.DateList && state.DayCountList;
}

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString WriteFile(const QString &name, const QByteArray &content)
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
        QCOMPARE(DefaultTitle(executable), title);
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
        QCOMPARE(label->font().family(), WindowFontFamily());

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
        for (const char *name : kPaneNames) {
            const QPlainTextEdit *pane = w.pane(name);
            QVERIFY(pane->toPlainText().isEmpty());
            QVERIFY(!pane->isReadOnly());
            QCOMPARE(pane->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        }
        QCOMPARE(w.pane("RichEdit3")->minimumWidth(), w.pane("RichEdit3")->maximumWidth());

        const QMenu *menu = w.window.findChild<QMenu *>(QStringLiteral("Datei1"));
        QCOMPARE(menu->title(), QStringLiteral("Datei"));
        const QList<QAction *> items = menu->actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0], w.action("FileOpen1"));
        QVERIFY(items[1]->isSeparator());
        QCOMPARE(items[2], w.action("FileExit1"));
        QCOMPARE(items[0]->text(), QStringLiteral("Ö&ffnen..."));
        QCOMPARE(items[2]->text(), QStringLiteral("&Beenden"));
        // What the menu shows beside the item: Qt's German key name, though the test's locale is not German.
        QCOMPARE(items[0]->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Strg+O"));
        QCOMPARE(items[0]->toolTip(), QStringLiteral("Öffnen"));
        QCOMPARE(items[0]->statusTip(), QStringLiteral("Vorhandene Datei öffnen"));
        QCOMPARE(items[2]->toolTip(), QStringLiteral("Beenden"));
        QCOMPARE(items[2]->statusTip(), QStringLiteral("Anwendung beenden"));
        QVERIFY(items[2]->shortcut().isEmpty());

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

    // Whatever font the window gets, the layout is scaled so that every caption ends before the value label
    // beside it, as the layout intends. Run once more at 144 dpi by ctest.
    void layout_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("window font") << WindowFontFamily();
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
        const auto label = [&](const char *name) {
            return window.findChild<QLabel *>(QString::fromLatin1(name));
        };
        // The scale the window should have chosen: the widest of the fixed captions against its design width.
        const std::pair<const char *, int> captions[] = {{"Label1", 106}, {"Label3", 59}, {"Label2", 47}};
        qreal factor = 0;
        for (const auto &[name, designWidth] : captions)
            factor = qMax(factor, QFontMetricsF(label(name)->font()).horizontalAdvance(label(name)->text()) /
                                      designWidth);
        QVERIFY2(factor > 0.3, qPrintable(QString::number(factor)));
        const auto near = [](int actual, qreal expected) { return qAbs(actual - expected) <= 1; };

        const std::pair<const char *, const char *> neighbours[] = {
            {"Label1", "lblAnzZeilen"}, {"Label3", "lblAnz"}, {"Label2", "lblTage"}};
        for (const auto &[caption, value] : neighbours)
            QVERIFY2(label(caption)->geometry().right() < label(value)->x(), caption);
        const std::pair<const char *, int> designLeft[] = {
            {"lblAnzZeilen", 140}, {"lblFinder", 448}, {"lblAnz", 652}, {"Label2", 504}, {"lblTage", 557}};
        for (const auto &[name, left] : designLeft)
            QVERIFY2(near(label(name)->x(), left * factor), name);
        QVERIFY(label("Label3")->geometry().right() <
                window.findChild<QGroupBox *>(QStringLiteral("GroupBox1"))->width());
        QVERIFY(near(window.width(), 733 * factor));
        const auto *pane = window.findChild<QPlainTextEdit *>(QStringLiteral("RichEdit3"));
        QVERIFY(near(pane->x(), 504 * factor));
        QVERIFY(near(pane->width(), 201 * factor));
        QCOMPARE(pane->maximumWidth(), pane->width());
        // Own fonts are the window font's size, which follows the resolution alone.
        QCOMPARE(label("lblTage")->font().pixelSize(), label("Label1")->font().pixelSize());
        QCOMPARE(label("Label3")->font().pixelSize(), label("Label1")->font().pixelSize());
    }

    void run_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("fixture with six finds on three days") << QStringList{Fixture("finds.gpx")};
        QTest::newRow("no counted find")
            << QStringList{WriteFile(QStringLiteral("nofinds.gpx"),
                                     Header("Nichts") + Log("2024-01-01", "Didn't find it") + "</gpx>\n")};
        QTest::newRow("second run without finder keeps the finder")
            << QStringList{Fixture("finds.gpx"),
                           WriteFile(QStringLiteral("nofinder.gpx"),
                                     Header("Zweite") + Log("2023-12-24") + Log("2023-12-24") + "</gpx>\n")};
        QTest::newRow("second run with a finder replaces it") << QStringList{
            Fixture("finds.gpx"),
            WriteFile(QStringLiteral("otherfinder.gpx"),
                      Header("Dritte") + Log("2022-02-02") +
                          "          <groundspeak:finder id=\"99\">Zweiter</groundspeak:finder>\n")};
        // A pane that kept the last run's text would show it here: the second file yields fewer lines.
        QTest::newRow("second run on a smaller file") << QStringList{
            Fixture("finds.gpx"), WriteFile(QStringLiteral("one.gpx"), Header("Eins") + Log("2020-05-05"))};
        QTest::newRow("query name that looks like markup") << QStringList{
            WriteFile(QStringLiteral("markup.gpx"), Header("<b>fett</b> &amp; <i>schief</i>"))};
    }
    void run()
    {
        QFETCH(QStringList, files);
        Window w;
        w.showActive();
        for (const QString &file : files)
            w.open(file);
        QVERIFY(w.errors.isEmpty());
        const auto report = ReportOf(files);
        CompareWithReport(w, *report);
        // The labels size themselves to their text, which they show as it is.
        for (const char *name : kLabelNames) {
            const QLabel *label = w.label(name);
            const int advance = label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(label->width() >= advance && label->width() <= advance + 2, name);
        }
        QVERIFY(w.action("FileOpen1")->isEnabled());
        QVERIFY(!w.window.runInProgress());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void fixtureValues()
    {
        Window w;
        w.open(Fixture("finds.gpx"));
        QCOMPARE(w.label("lblAnzZeilen")->text(), QStringLiteral("144"));
        QCOMPARE(w.label("lblFinder")->text(), QStringLiteral("4711 - Jörg & Anna"));
        QCOMPARE(w.label("lblAnz")->text(), QStringLiteral("6"));
        QCOMPARE(w.label("lblTage")->text(), QStringLiteral("2"));
        QCOMPARE(w.pane("RichEdit3")->toPlainText(), QStringLiteral("1\t3\n3\t1\n"));
    }

    void cancelledDialog()
    {
        Window w;
        w.open(Fixture("finds.gpx"));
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
        QTest::newRow("full path") << Fixture("finds.gpx") << "144";
        QTest::newRow("name without suffix gets .gpx")
            << QStringLiteral(FUNDTAGE_TEST_DATA "/finds") << "144";
        QTest::newRow("cancelled") << QString() << "0";
    }
    void openDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, lines);
        Window w;
        w.showActive();
        QStringList filters;
        QString suffix;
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
            static_cast<QDialog *>(dialog)->accept(); // what its "Öffnen" button does
        });
        w.action("FileOpen1")->trigger();
        QCOMPARE(filters, QStringList{u"GPX-Dateien (*.gpx)"_s});
        QCOMPARE(suffix, u"gpx"_s);
        QCOMPARE(w.label("lblAnzZeilen")->text(), lines);
        QVERIFY(w.errors.isEmpty());
    }

    void failedRun_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("lines");
        QTest::newRow("empty file") << WriteFile(QStringLiteral("empty.gpx"), "") << "0";
        QTest::newRow("one line") << WriteFile(QStringLiteral("oneline.gpx"), "<gpx><name>x</name></gpx>")
                                  << "1";
        QTest::newRow("two lines") << WriteFile(QStringLiteral("twolines.gpx"), "<?xml?>\r\n<gpx>\r\n")
                                   << "2";
        QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("fehlt.gpx")) << "0";
    }
    void failedRun()
    {
        QFETCH(QString, file);
        QFETCH(QString, lines);
        Window w;
        w.open(Fixture("finds.gpx"));
        w.open(file);

        QCOMPARE(w.label("lblAnzZeilen")->text(), lines);
        for (const char *name : {"lblPQ", "lblFinder", "lblAnz", "lblTage"})
            QVERIFY2(w.label(name)->text().isEmpty(), name);
        for (const char *name : kPaneNames)
            QVERIFY2(w.pane(name)->toPlainText().isEmpty(), name);

        QString expected;
        ReportOf({file}, &expected);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(w.errors.size(), 1);
        QCOMPARE(w.errors[0].text, expected);
        QCOMPARE(w.errors[0].title, DefaultTitle(QApplication::applicationFilePath()));
        QCOMPARE(w.errors[0].icon, QMessageBox::Critical);
        QCOMPARE(w.errors[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

        // Idle again: the next run works.
        QVERIFY(w.action("FileOpen1")->isEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        w.open(Fixture("finds.gpx"));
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
    }
    void requestDuringRun()
    {
        QFETCH(std::function<void(TfrmMain &)>, request);
        QFETCH(bool, closes);
        Window w;
        w.showActive();
        const QString other = WriteFile(QStringLiteral("other.gpx"), Header("Andere") + Log("2001-01-01"));

        bool seen = false, running = false, openEnabled = true, busy = false, listsAfterRequest = false;
        QTimer::singleShot(0, &w.window, [&] {
            seen = true;
            running = w.window.runInProgress();
            openEnabled = w.action("FileOpen1")->isEnabled();
            busy =
                QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            // Should the request start a run, it would take this file.
            w.window.setNextFileName(other);
            request(w.window);
            listsAfterRequest = ListsExist(w.state);
        });
        w.open(Fixture("finds.gpx"));

        QVERIFY(seen);
        QVERIFY(running);
        QVERIFY(!openEnabled);
        QVERIFY(busy);
        QVERIFY(listsAfterRequest);
        // The first run went through to its end, with its own file.
        CompareWithReport(w, *ReportOf({Fixture("finds.gpx")}));
        QVERIFY(w.errors.isEmpty());
        if (closes) {
            QVERIFY(!w.window.isVisible());
            QVERIFY(!w.state.LineList && !w.state.DateList && !w.state.DayCountList);
        } else {
            QVERIFY(w.window.isVisible());
            QVERIFY(ListsExist(w.state));
            QVERIFY(w.action("FileOpen1")->isEnabled());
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
            seen.append(w.label("lblFinder")->text() + u'|' + w.label("lblAnz")->text());
            tallyShown = tallyShown || !w.pane("RichEdit2")->toPlainText().isEmpty();
            QTimer::singleShot(0, &w.window, look);
        };
        QTimer::singleShot(0, &w.window, look);
        w.open(Fixture("finds.gpx"));
        QVERIFY(!w.window.runInProgress());
        QVERIFY2(seen.contains(u"4711 - Jörg & Anna|"_s), qPrintable(seen.join(u", ")));
        QVERIFY2(seen.contains(u"4711 - Jörg & Anna|6"_s), qPrintable(seen.join(u", ")));
        // From the tally on, nothing is processed until the run has ended.
        QVERIFY(!tallyShown);
    }

    void closeWithoutRun()
    {
        Window w;
        w.showActive();
        QVERIFY(ListsExist(w.state));
        w.action("FileExit1")->trigger();
        QVERIFY(!w.window.isVisible());
        QVERIFY(!w.state.LineList && !w.state.DateList && !w.state.DayCountList);
        // Nothing uses the released lists afterwards.
        w.open(Fixture("finds.gpx"));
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
            gaps[i] = clientHeight - w.pane(kPaneNames[i])->geometry().bottom();
        const int tops[3] = {w.pane("RichEdit1")->y(), w.pane("RichEdit2")->y(), w.pane("RichEdit3")->y()};

        w.window.resize(width + 100, w.window.height() + dh);
        QTRY_COMPARE(w.client()->height(), clientHeight + dh);
        QCOMPARE(w.window.width(), width);
        for (int i = 0; i < 3; ++i) {
            const QRect g = w.pane(kPaneNames[i])->geometry();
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
            << many << QStringList() << PaneText(many) << qsizetype(300) << true;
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
        w.window.ClearPane(Pane::RichEdit3);
        w.window.AppendLines(Pane::RichEdit3, lines);
        for (const QString &line : single)
            w.window.AppendLine(Pane::RichEdit3, line);
        QApplication::processEvents();
        QCOMPARE(w.pane("RichEdit3")->toPlainText(), text);
        QCOMPARE(w.window.PaneLineCount(Pane::RichEdit3), count);
        QCOMPARE(w.pane("RichEdit3")->verticalScrollBar()->isVisible(), scrolls);
        if (text.startsWith(u"xxx"))
            QVERIFY(w.pane("RichEdit3")->document()->lineCount() > 1); // it did wrap
    }
};

int main(int argc, char *argv[])
{
    SetUpBeforeApplication();
    QApplication app(argc, argv);
    SetUpApplication(app);
    // Each test closes its own window; the application lives on.
    QApplication::setQuitOnLastWindowClosed(false);
    TestWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window.moc"
