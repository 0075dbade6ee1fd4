#include "Main_Unit.h"

#include "ErrorBox.h"
#include "FileDrop.h"
#include "FormScaling.h"
#include "ResultPane.h"
#include "Startup.h"
#include "ValueLabels.h"
#include "WindowDialogs.h"
#include "WindowSource.h"
#include "ui_Main_Unit.h"

#include "analysis/AnalysisRun.h"
#include "analysis/CacheStatistics.h"
#include "analysis/Global_Unit.h"
#include "analysis/ReportView.h"
#include "analysis/RunWarnings.h"
#include "analysis/Statistics.h"
#include "analysis/Suggestions.h"
#include "platform/FailureMessage.h"
#include "platform/FileName.h"
#include "platform/RunError.h"
#include "report/HtmlReport.h"
#include "report/ReportWriter.h"
#include "report/RunSummary.h"

#include <QApplication>   // for QApplication
#include <QCloseEvent>    // for QCloseEvent
#include <QDir>           // for QDir
#include <QFileInfo>      // for QFileInfo
#include <QGroupBox>      // for QGroupBox
#include <QImage>         // for QImage
#include <QLabel>         // for QLabel
#include <QMenu>          // for QMenu
#include <QMenuBar>       // for QMenuBar
#include <QShortcut>      // for QShortcut
#include <QStandardPaths> // for QStandardPaths
#include <QUrl>           // for QUrl

#include <exception>
#include <memory>
#include <new>
#include <optional>

TfrmMain *frmMain = nullptr;

// The statistics are only for a report page, which few runs are followed by: they are computed when one is
// saved, from the run's own dates and caches, which a later run does not touch.
struct TfrmMain::CompletedRun
{
    RunSummary summary;
    TStringList dates;
    std::shared_ptr<const CacheLines> caches;
    std::optional<FindStatistics> statistics;

    const FindStatistics &figures()
    {
        if (!statistics)
            statistics = withCacheStatistics(computeStatistics(dates), caches);
        return *statistics;
    }
};

namespace {

// How long the scan may go on without letting the window repaint or follow the user: a dispatch per date
// would cost more than the scan itself on a large export.
constexpr qint64 kDispatchIntervalMs = 16;
constexpr int kDatesPerClockReading = 16;
// A load that takes longer than this is one that may not end (a pipe, a huge archive): from then on it lets
// the window follow the user, so that a close ends it. Before, it runs as the display sequence has it.
constexpr qint64 kQuietLoadMs = 1000;

// The colour a group box like `box` shows inside its frame, read off a bare one drawn by the same style.
QColor groupBoxInside(const QGroupBox &box)
{
    QGroupBox bare;
    bare.setPalette(box.palette());
    bare.setFont(box.font());
    bare.resize(box.size());
    const QImage image = bare.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

TfrmMain::TfrmMain(SharedState &state, const QString &fontFamily, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfrmMain>()), m_state(state),
      m_dialogs(new WindowDialogs(*this))
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // clBtnFace: the system's colour of button faces. Given as the window colour, since a button background
    // role would also turn the labels' text to the button text colour.
    QPalette face = ui->centralWidget->palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    ui->centralWidget->setPalette(face);
    // Opaque, as the design's labels are: a label that runs on over its neighbour is hidden by it where the
    // neighbour stands (later labels lie above earlier ones), instead of both texts being drawn through each
    // other.
    for (QLabel *l : ui->centralWidget->findChildren<QLabel *>())
        l->setAutoFillBackground(true);
    // The style may tint a group box's inside; the labels in it paint that tint, so that only their text
    // shows.
    QPalette inside = ui->GroupBox1->palette();
    inside.setColor(QPalette::Window, groupBoxInside(*ui->GroupBox1));
    for (QLabel *l : ui->GroupBox1->findChildren<QLabel *>()) {
        QPalette own = l->palette();
        own.setColor(QPalette::Window, inside.color(QPalette::Window));
        l->setPalette(own);
    }
    makeValueSelectable(*ui->lblPQ);
    makeValueSelectable(*ui->lblFinder);
    new FormScaling(*this, fontFamily, {ui->Label1, ui->Label3, ui->Label2},
                    {ui->RichEdit1, ui->RichEdit2, ui->RichEdit3});
    new FileDrop(*this, *ui->FileOpen1, [this](const QString &file) { FileOpen1Accept(file); });

    connect(ui->FileOpen1, &QAction::triggered, this, &TfrmMain::FileOpen1Execute);
    connect(ui->FileLoadSuggestions1, &QAction::triggered, this, &TfrmMain::FileLoadSuggestions1Execute);
    connect(ui->FileShowReport1, &QAction::triggered, this, &TfrmMain::FileShowReport1Execute);
    connect(ui->FileSaveReport1, &QAction::triggered, this, &TfrmMain::FileSaveReport1Execute);
    connect(ui->FileExit1, &QAction::triggered, this, &QWidget::close);
    // "Datei" has no access key, and Qt gives the menu bar no key of its own on every desktop: F10 opens it,
    // as it does in most desktops' programs.
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this, &TfrmMain::openMenu);
    FormCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::FormCreate()
{
    m_state.createLists();
    ResetLabels();
    updateActions();
}

void TfrmMain::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    updateActions();
    m_state.releaseLists();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // The run works on the lists that the close releases: the close waits for the run's end.
    if (m_running) {
        m_closeRequested = true;
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TfrmMain::ResetLabels()
{
    ::ResetLabels(*this);
}

void TfrmMain::FileOpen1Execute()
{
    if (m_running || m_closed)
        return;
    const QString fileName = m_dialogs->askOpenFile(m_lastFolder);
    if (!fileName.isEmpty())
        FileOpen1Accept(fileName);
}

void TfrmMain::FileOpen1Accept(const QString &fileName)
{
    if (m_running || m_closed)
        return;
    m_running = true;
    // A folder that cannot be read would leave the open dialog in it with nothing to choose from.
    if (const QFileInfo folder(QFileInfo(fileName).absolutePath());
        folder.isDir() && folder.isReadable() && folder.isExecutable())
        m_lastFolder = folder.absoluteFilePath();
    // While the run lets messages through, a second run would empty the lists under this one, and a report
    // would be saved from lists half filled.
    updateActions();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_sinceDispatch.invalidate();

    bool failed = true;
    QString error;
    const QString path = absoluteFileName(fileName);
    QElapsedTimer sinceLoadStart;
    sinceLoadStart.start();
    QElapsedTimer sinceLoadDispatch;
    const auto followUser = [&] {
        if (!sinceLoadDispatch.isValid() || sinceLoadDispatch.elapsed() >= kDispatchIntervalMs) {
            QCoreApplication::processEvents();
            sinceLoadDispatch.start();
        }
        return m_closeRequested;
    };
    m_state.loadCancelled = [&] { return sinceLoadStart.elapsed() >= kQuietLoadMs ? followUser() : false; };
    m_state.loadSource = [&](const QString &file) { return openForWindow(file, followUser); };
    try {
        // Shown here and kept as the CLI keeps it, so that the report is made as the CLI's is.
        RecordingView record(*this);
        analysisRun(m_state, record, path);
        m_lastCompleted = std::make_unique<CompletedRun>(
            CompletedRun{summaryOf(path, record, finderParts(m_state, record), m_state.facts),
                         *m_state.DateList, m_state.caches, std::nullopt});
        failed = false;
    } catch (...) {
        error = failureMessage();
    }
    m_state.loadCancelled = nullptr;
    m_state.loadSource = nullptr;

    QApplication::restoreOverrideCursor();
    m_running = false;
    updateActions();
    // The user asked to leave: no box holds the program back.
    if (m_closeRequested) {
        close();
        return;
    }
    // What the run noticed is shown also after an error, which it often explains.
    const QStringList warnings = runWarnings(m_state.facts);
    if (failed)
        showError(error, warnings);
    else if (!warnings.isEmpty())
        showMessageBox(QString(), warnings, ErrorBox::Icon::Information);
}

void TfrmMain::openMenu()
{
    ui->MainMenu1->setActiveAction(ui->Datei1->menuAction());
}

// The listings are read once, here; each report page from then on suggests their caches for its run.
void TfrmMain::FileLoadSuggestions1Execute()
{
    if (m_running || m_closed)
        return;
    const QStringList files = m_dialogs->askSuggestionFiles(m_lastFolder);
    if (files.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::shared_ptr<const SuggestionSources> sources;
    QString error;
    try {
        sources = std::make_shared<const SuggestionSources>(readSuggestionSources(files, std::nullopt));
    } catch (...) {
        error = failureMessage();
    }
    QApplication::restoreOverrideCursor();
    if (!error.isNull()) {
        showError(error);
        return;
    }
    m_suggestions = sources;
    if (!sources->warnings.isEmpty())
        showMessageBox(QString(), sources->warnings, ErrorBox::Icon::Information);
}

// The page goes into the user's cache folder, one file that each showing replaces: it is there for the
// browser only, and the cache is the place the desktop may clear.
void TfrmMain::FileShowReport1Execute()
{
    if (m_running || m_closed || !m_lastCompleted)
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString page = QDir(folder).filePath(QStringLiteral("bericht.html"));
    // A folder that cannot be made is named by the writer's message.
    QDir().mkpath(folder);
    QString error = writeLastReport(page);
    if (error.isNull() && !m_dialogs->openInBrowser(QUrl::fromLocalFile(page)))
        error = QStringLiteral("Der Bericht „%1“ ist geschrieben, aber es ließ sich kein Browser starten, "
                               "um ihn anzuzeigen.")
                    .arg(QDir::toNativeSeparators(page));
    if (!error.isNull())
        showError(error);
}

void TfrmMain::FileSaveReport1Execute()
{
    if (m_running || m_closed || !m_lastCompleted)
        return;
    const QString target = m_dialogs->askReportFile(m_lastCompleted->summary.file);
    if (target.isEmpty())
        return;
    if (const QString error = writeLastReport(target); !error.isNull())
        showError(error);
}

// The page written is the one `fundtage-cli --html` writes for the same file. Returns the German message of
// a failure, or a null text.
QString TfrmMain::writeLastReport(const QString &target)
{
    RunSummary run = m_lastCompleted->summary;
    QString error = reportOverwritesInput(target, {run.file});
    try {
        const FindStatistics &figures = m_lastCompleted->figures();
        if (m_suggestions && m_lastCompleted->caches) {
            auto suggestions = std::make_shared<const RunSuggestions>(
                suggestFor(run.file, *m_suggestions, figures, *m_lastCompleted->caches));
            run.warnings += suggestions->warnings;
            run.suggestions = std::move(suggestions);
        }
        if (error.isNull())
            error = writeReportFile(target, htmlReport(run, figures));
    } catch (...) {
        error = failureMessage();
    }
    return error;
}

void TfrmMain::updateActions()
{
    const bool idle = !m_running && !m_closed;
    ui->FileOpen1->setEnabled(idle);
    ui->FileShowReport1->setEnabled(idle && m_lastCompleted);
    ui->FileSaveReport1->setEnabled(idle && m_lastCompleted);
}

void TfrmMain::showError(const QString &message, const QStringList &warnings)
{
    showMessageBox(message, warnings, ErrorBox::Icon::Error);
}

void TfrmMain::showMessageBox(const QString &message, const QStringList &warnings, ErrorBox::Icon icon)
{
    ErrorBox box(QApplication::applicationName(), message, warnings, icon, this);
    m_dialogs->show(box);
}

ResultPane *TfrmMain::pane(Pane pane) const
{
    switch (pane) {
    case Pane::RichEdit1:
        return ui->RichEdit1;
    case Pane::RichEdit2:
        return ui->RichEdit2;
    case Pane::RichEdit3:
        return ui->RichEdit3;
    }
    Q_UNREACHABLE();
}

// The query name and the finder have no caption in the window; a screen reader gets the CLI's.
void TfrmMain::setLabel(Label which, const QString &raw)
{
    // A name of the file is shown on one line, a control character of it as its escape.
    const QString text = shownText(raw);
    switch (which) {
    case Label::lblAnzZeilen:
        return showValue(*ui->lblAnzZeilen, ui->Label1->text(), text, ui->lblPQ);
    case Label::lblPQ:
        return showValue(*ui->lblPQ, QStringLiteral("Pocket Query:"), text, ui->lblFinder);
    case Label::lblFinder:
        return showValue(*ui->lblFinder, QStringLiteral("Finder:"), text, ui->Label3);
    case Label::lblAnz:
        return showValue(*ui->lblAnz, ui->Label3->text(), text, nullptr);
    case Label::lblTage:
        return showValue(*ui->lblTage, ui->Label2->text(), text, nullptr);
    }
}

void TfrmMain::clearPane(Pane which)
{
    pane(which)->clear();
}

void TfrmMain::appendLines(Pane which, const TStringList &lines)
{
    // The dates are shown as the text report shows them, a control character as its escape; the list keeps
    // them as read, in their sorted order. A text that needs no escape is shared, not copied.
    if (which != Pane::RichEdit1) {
        pane(which)->appendBatch(lines);
        return;
    }
    TStringList shown;
    shown.SetCapacity(lines.Count());
    for (qsizetype i = 0; i < lines.Count(); ++i)
        shown.Add(shownText(lines.Strings(i)));
    pane(which)->appendBatch(shown);
}

void TfrmMain::appendLine(Pane which, const QString &line)
{
    pane(which)->appendOne(line);
}

qsizetype TfrmMain::paneLineCount(Pane which) const
{
    return pane(which)->lineCount();
}

void TfrmMain::processMessages(MessagePoint point)
{
    if (point == MessagePoint::AfterDate && m_sinceDispatch.isValid()) {
        // A clock reading per date showed in profiles of a large export; every 16th date is often enough.
        if (++m_datesSinceClock < kDatesPerClockReading)
            return;
        m_datesSinceClock = 0;
        if (m_sinceDispatch.elapsed() < kDispatchIntervalMs)
            return;
    }
    QCoreApplication::processEvents();
    m_sinceDispatch.start();
}
