#include "Main_Unit.h"

#include "ErrorBox.h"
#include "FileDrop.h"
#include "FormScaling.h"
#include "ResultPane.h"
#include "Startup.h"
#include "WindowDialogs.h"
#include "WindowSource.h"
#include "ui_Main_Unit.h"

#include "analysis/AnalysisRun.h"
#include "analysis/CacheStatistics.h"
#include "analysis/Global_Unit.h"
#include "analysis/ReportView.h"
#include "analysis/RunWarnings.h"
#include "analysis/Statistics.h"
#include "platform/FailureMessage.h"
#include "platform/FileName.h"
#include "platform/RunError.h"
#include "report/HtmlReport.h"
#include "report/ReportWriter.h"
#include "report/RunSummary.h"

#include <QApplication> // for QApplication
#include <QCloseEvent>  // for QCloseEvent
#include <QFileInfo>    // for QFileInfo
#include <QGroupBox>    // for QGroupBox
#include <QImage>       // for QImage
#include <QLabel>       // for QLabel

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
    new FormScaling(*this, fontFamily, {ui->Label1, ui->Label3, ui->Label2},
                    {ui->RichEdit1, ui->RichEdit2, ui->RichEdit3});
    new FileDrop(*this, *ui->FileOpen1, [this](const QString &file) { FileOpen1Accept(file); });

    connect(ui->FileOpen1, &QAction::triggered, this, &TfrmMain::FileOpen1Execute);
    connect(ui->FileSaveReport1, &QAction::triggered, this, &TfrmMain::FileSaveReport1Execute);
    connect(ui->FileExit1, &QAction::triggered, this, &QWidget::close);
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
            CompletedRun{summaryOf(path, record, finderParts(m_state, record), runWarnings(m_state.facts)),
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

// The page written is the one `fundtage-cli --html` writes for the same file.
void TfrmMain::FileSaveReport1Execute()
{
    if (m_running || m_closed || !m_lastCompleted)
        return;
    const RunSummary &run = m_lastCompleted->summary;
    const QString target = m_dialogs->askReportFile(run.file);
    if (target.isEmpty())
        return;
    QString error = reportOverwritesInput(target, {run.file});
    try {
        if (error.isNull())
            error = writeReportFile(target, htmlReport(run, m_lastCompleted->figures()));
    } catch (...) {
        error = failureMessage();
    }
    if (!error.isNull())
        showError(error);
}

void TfrmMain::updateActions()
{
    const bool idle = !m_running && !m_closed;
    ui->FileOpen1->setEnabled(idle);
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

QLabel *TfrmMain::label(Label label) const
{
    switch (label) {
    case Label::lblAnzZeilen:
        return ui->lblAnzZeilen;
    case Label::lblPQ:
        return ui->lblPQ;
    case Label::lblFinder:
        return ui->lblFinder;
    case Label::lblAnz:
        return ui->lblAnz;
    case Label::lblTage:
        return ui->lblTage;
    }
    Q_UNREACHABLE();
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

void TfrmMain::setLabel(Label which, const QString &text)
{
    QLabel *l = label(which);
    l->setText(text);
    // The whole value, also where the next label hides its end.
    // As markup, since a plain text that looks like markup would be shown as such.
    l->setToolTip(text.isEmpty()
                      ? QString()
                      : QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(text.toHtmlEscaped()));
    l->adjustSize();
}

void TfrmMain::clearPane(Pane which)
{
    pane(which)->clear();
}

void TfrmMain::appendLines(Pane which, const TStringList &lines)
{
    pane(which)->appendBatch(lines);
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
