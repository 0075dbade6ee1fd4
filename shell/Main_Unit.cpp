#include "Main_Unit.h"

#include "ErrorBox.h"
#include "Startup.h"
#include "ui_Main_Unit.h"

#include "analysis/AnalysisRun.h"
#include "analysis/Global_Unit.h"
#include "analysis/Statistics.h"
#include "platform/FailureMessage.h"
#include "platform/FileName.h"
#include "platform/TStringList.h"
#include "report/HtmlReport.h"
#include "report/ReportWriter.h"

#include <QAbstractTextDocumentLayout> // for QAbstractTextDocumentLayout
#include <QApplication>                // for QApplication
#include <QCloseEvent>                 // for QCloseEvent
#include <QFileDialog>                 // for QFileDialog
#include <QFileInfo>                   // for QFileInfo
#include <QFontMetricsF>               // for QFontMetricsF
#include <QGroupBox>                   // for QGroupBox
#include <QImage>                      // for QImage
#include <QKeyEvent>                   // for QKeyEvent
#include <QLabel>                      // for QLabel
#include <QMimeData>                   // for QMimeData
#include <QScreen>                     // for QScreen
#include <QStyle>                      // for QStyle
#include <QTextBlock>                  // for QTextBlock
#include <QTextCursor>                 // for QTextCursor
#include <QTextDocument>               // for QTextDocument
#include <QTextLayout>                 // for QTextLayout
#include <QTimer>                      // for QTimer

#include <algorithm>
#include <exception>
#include <new>
#include <vector>

TfrmMain *frmMain = nullptr;

struct TfrmMain::CompletedRun
{
    RunSummary summary;
    FindStatistics statistics;
};

namespace {

// How long the scan may go on without letting the window repaint or follow the user: a dispatch per date
// would cost more than the scan itself on a large export.
constexpr qint64 kDispatchIntervalMs = 16;
constexpr int kDatesPerClockReading = 16;
// The rich-edit control's default tab stops: every half inch, 60 pixels at the design's 120 pixels per inch.
constexpr qreal kDesignTabStop = 60;
// A batch goes into a pane as blocks of this many lines, joined within a block by line separators: the text
// document's cost is per block, and a block of short lines is still laid out in no time when it is shown.
constexpr int kLinesPerBlock = 64;

int scaled(int designValue, qreal factor)
{
    return qRound(designValue * factor);
}

// A size limit of 0 or "none" means the same at any scale.
int scaledLimit(int designValue, qreal factor)
{
    return designValue == 0 || designValue == QWIDGETSIZE_MAX ? designValue : scaled(designValue, factor);
}

void scaleWidgets(QWidget *parent, qreal factor, const QFont &ownFont)
{
    for (QWidget *w : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QRect g = w->geometry();
        const QSize minimum(scaledLimit(w->minimumWidth(), factor), scaledLimit(w->minimumHeight(), factor));
        const QSize maximum(scaledLimit(w->maximumWidth(), factor), scaledLimit(w->maximumHeight(), factor));
        // Limits first, widest range first, so that no old limit clamps the new size.
        w->setMinimumSize(0, 0);
        w->setMaximumSize(maximum);
        w->setMinimumSize(minimum);
        w->setGeometry(scaled(g.x(), factor), scaled(g.y(), factor), scaled(g.width(), factor),
                       scaled(g.height(), factor));
        if (w->testAttribute(Qt::WA_SetFont)) {
            QFont font = w->font();
            font.setFamily(ownFont.family());
            font.setPixelSize(ownFont.pixelSize());
            w->setFont(font);
        }
        // A pane's scroll bars and viewport are its own business.
        if (!qobject_cast<QAbstractScrollArea *>(w))
            scaleWidgets(w, factor, ownFont);
    }
}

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
    : QMainWindow(parent), ui(std::make_unique<Ui::TfrmMain>()), m_state(state)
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
    scaleLayout(fontFamily);
    ui->centralWidget->installEventFilter(this);
    setAcceptDrops(true);
    for (QPlainTextEdit *edit : {ui->RichEdit1, ui->RichEdit2, ui->RichEdit3}) {
        edit->installEventFilter(this);
        edit->viewport()->installEventFilter(this);
    }

    connect(ui->FileOpen1, &QAction::triggered, this, &TfrmMain::FileOpen1Execute);
    connect(ui->FileSaveReport1, &QAction::triggered, this, &TfrmMain::FileSaveReport1Execute);
    connect(ui->FileExit1, &QAction::triggered, this, &QWidget::close);
    FormCreate();
}

TfrmMain::~TfrmMain() = default;

// The layout is designed at 120 pixels per inch with Tahoma. The window font, and the labels' own fonts with
// it, follow the screen's logical resolution; then every position and size is scaled by how wide the fixed
// captions really render against their design widths (where the labels sized themselves to them), the widest
// ratio deciding, since the texts collide along that axis and the fonts at hand differ in width from Tahoma.
// Scaling the own fonts by that ratio too, as VCL does, lets "Caches:" run into its value with a font wider
// than Tahoma: their text would grow as fast as the room for it.
void TfrmMain::scaleLayout(const QString &fontFamily)
{
    const int designPpi = property("PixelsPerInch").toInt();
    const int designFontHeight = property("FontHeight").toInt();
    const QSize designClient = size();
    QPlainTextEdit *const panes[] = {ui->RichEdit1, ui->RichEdit2, ui->RichEdit3};
    int designBottomGap[3];
    for (int i = 0; i < 3; ++i)
        designBottomGap[i] = designClient.height() - panes[i]->geometry().bottom() - 1;

    QFont windowFont(fontFamily);
    windowFont.setPixelSize(qMax(1, qRound(designFontHeight * logicalDpiY() / qreal(designPpi))));
    ui->centralWidget->setFont(windowFont);
    qreal factor = 0;
    for (const QLabel *caption : {ui->Label1, ui->Label3, ui->Label2}) {
        QFont font = windowFont;
        font.setBold(caption->font().bold());
        factor =
            qMax(factor, QFontMetricsF(font).horizontalAdvance(caption->text()) / qreal(caption->width()));
    }

    QFont ownFont(fontFamily);
    ownFont.setPixelSize(windowFont.pixelSize());
    scaleWidgets(ui->centralWidget, factor, ownFont);
    for (int i = 0; i < 3; ++i)
        m_paneBottomGap[i] = scaled(designBottomGap[i], factor);
    for (QLabel *l : ui->centralWidget->findChildren<QLabel *>())
        l->adjustSize();
    for (QPlainTextEdit *pane : panes)
        pane->setTabStopDistance(kDesignTabStop * factor);

    // The width is the client area's; the frame around it is the window manager's.
    setFixedWidth(scaled(designClient.width(), factor));
    m_designClientHeight = ui->MainMenu1->sizeHint().height() + scaled(designClient.height(), factor);
    resize(width(), m_designClientHeight);
    placeOnScreen();
}

// Centred on the screen's free area; where the window is taller than that area, it is made as tall as the
// area allows, so that its title bar stays on the screen. The width stays. Until the window manager has put
// its frame around the window, the frame is taken to be a title bar of the style's height.
void TfrmMain::placeOnScreen()
{
    const QScreen *s = screen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    const QRect client = geometry();
    const QRect frame = frameGeometry();
    QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                     frame.bottom() - client.bottom());
    if (margins.isNull())
        margins.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    const int height = qMin(m_designClientHeight, area.height() - margins.top() - margins.bottom());
    const QRect outer = QStyle::alignedRect(
        Qt::LeftToRight, Qt::AlignCenter,
        QSize(width() + margins.left() + margins.right(), height + margins.top() + margins.bottom()), area);
    setGeometry(outer.left() + margins.left(), outer.top() + margins.top(), width(), height);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_placedWithFrame)
        QTimer::singleShot(0, this, &TfrmMain::placeWithFrame);
}

// The window manager frames the window some moments after it is shown, and tells no event: looked for a
// second at most. Once the frame is known, the window is placed again if the estimate let it reach over the
// screen's edge.
void TfrmMain::placeWithFrame()
{
    constexpr int kWaits = 20;
    constexpr int kWaitMs = 50;
    if (m_placedWithFrame)
        return;
    if (frameGeometry() == geometry() && ++m_frameWaits < kWaits) {
        QTimer::singleShot(kWaitMs, this, &TfrmMain::placeWithFrame);
        return;
    }
    m_placedWithFrame = true;
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        if (frameGeometry().top() < area.top() || frameGeometry().bottom() > area.bottom())
            placeOnScreen();
    }
}

void TfrmMain::anchorPanes()
{
    QPlainTextEdit *const panes[] = {ui->RichEdit1, ui->RichEdit2, ui->RichEdit3};
    const int clientHeight = ui->centralWidget->height();
    for (int i = 0; i < 3; ++i) {
        const QRect g = panes[i]->geometry();
        panes[i]->setGeometry(g.x(), g.y(), g.width(), qMax(0, clientHeight - m_paneBottomGap[i] - g.y()));
    }
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->centralWidget && event->type() == QEvent::Resize)
        anchorPanes();
    const bool onPane = qobject_cast<QPlainTextEdit *>(watched);
    const bool onViewport = watched->parent() && qobject_cast<QPlainTextEdit *>(watched->parent()) &&
                            static_cast<QPlainTextEdit *>(watched->parent())->viewport() == watched;
    if (onPane && event->type() == QEvent::KeyPress) {
        // A combination with Alt is a command, never text for a pane.
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
#ifdef Q_OS_WIN
        // Ctrl+Alt with a character is AltGr there, which types that character.
        const bool altGr =
            (mods & Qt::ControlModifier) && !key->text().isEmpty() && key->text().at(0).isPrint();
#else
        const bool altGr = false;
#endif
        const bool edits = !key->text().isEmpty() || key->key() == Qt::Key_Backspace ||
                           key->key() == Qt::Key_Delete || key->key() == Qt::Key_Return ||
                           key->key() == Qt::Key_Enter || key->key() == Qt::Key_Insert;
        if ((mods & Qt::AltModifier) && !altGr && edits)
            return true;
    }
    // Files dragged onto a pane are the window's to open; the pane would insert their names.
    if (onViewport && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
                       event->type() == QEvent::Drop)) {
        auto *drop = static_cast<QDropEvent *>(event);
        if (drop->mimeData() && drop->mimeData()->hasUrls()) {
            if (event->type() == QEvent::Drop)
                dropEvent(drop);
            else
                takeDrag(drop);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The first of the files dragged, if the window can open it; empty otherwise.
QString TfrmMain::droppedFile(const QMimeData *data) const
{
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return QString();
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile() || !isOpenableFile(url.toLocalFile()))
        return QString();
    return url.toLocalFile();
}

// A drag is taken as the open action is: not while a run goes on.
bool TfrmMain::takeDrag(QDropEvent *event)
{
    if (m_running || m_closed || droppedFile(event->mimeData()).isEmpty()) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void TfrmMain::dragEnterEvent(QDragEnterEvent *event)
{
    takeDrag(event);
}

void TfrmMain::dragMoveEvent(QDragMoveEvent *event)
{
    takeDrag(event);
}

void TfrmMain::dropEvent(QDropEvent *event)
{
    if (!takeDrag(event))
        return;
    // After the drop has been answered, so that the dragging program is not kept waiting for the run.
    QTimer::singleShot(0, this, [this, file = droppedFile(event->mimeData())] { FileOpen1Accept(file); });
}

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
    QString fileName;
    if (m_nextFileName) {
        fileName = *m_nextFileName;
        m_nextFileName.reset();
    } else {
        QFileDialog dialog(this);
        // Qt's own dialog: a desktop's dialog would record the file in the user's list of recent files.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (!m_lastFolder.isEmpty())
            dialog.setDirectory(m_lastFolder);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setNameFilter(QStringLiteral("GPX-Dateien (*.gpx)"));
        dialog.setDefaultSuffix(QStringLiteral("gpx"));
        if (dialog.exec() == QDialog::Accepted)
            fileName = dialog.selectedFiles().value(0);
    }
    if (!fileName.isEmpty())
        FileOpen1Accept(fileName);
}

void TfrmMain::FileOpen1Accept(const QString &fileName)
{
    if (m_running || m_closed)
        return;
    m_running = true;
    m_lastFolder = QFileInfo(fileName).absolutePath();
    // While the run lets messages through, a second run would empty the lists under this one, and a report
    // would be saved from lists half filled.
    updateActions();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_sinceDispatch.invalidate();

    bool failed = true;
    QString error;
    const QString path = absoluteFileName(fileName);
    try {
        analysisRun(m_state, *this, path);
        m_lastCompleted = std::make_unique<CompletedRun>(
            CompletedRun{RunSummary{path, label(Label::lblAnzZeilen)->text(), label(Label::lblPQ)->text(),
                                    label(Label::lblFinder)->text(), label(Label::lblAnz)->text(),
                                    label(Label::lblTage)->text(), m_shownDistribution},
                         computeStatistics(*m_state.DateList)});
        failed = false;
    } catch (...) {
        // Also the statistics for the report, computed after the run.
        error = failureMessage();
    }

    QApplication::restoreOverrideCursor();
    m_running = false;
    updateActions();
    if (failed)
        showError(error);
    if (m_closeRequested)
        close();
}

// The page written is the one `fundtage-cli --html` writes for the same file.
void TfrmMain::FileSaveReport1Execute()
{
    if (m_running || m_closed || !m_lastCompleted)
        return;
    const RunSummary &run = m_lastCompleted->summary;
    const QFileInfo analysed(run.file);
    // Named in the caption, since after a failed run the window no longer shows the run the report is of.
    QFileDialog dialog(this, QStringLiteral("Bericht über „%1“ speichern").arg(analysed.fileName()));
    // Qt's own dialog, as for opening: a desktop's dialog would record the file among the recent ones.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("HTML-Dateien (*.html)"));
    dialog.setDefaultSuffix(QStringLiteral("html"));
    dialog.setDirectory(analysed.absolutePath());
    dialog.selectFile(QStringLiteral("fundtage-bericht.html"));
    QString target;
    if (m_saveDialogHook)
        target = m_saveDialogHook(dialog);
    else if (dialog.exec() == QDialog::Accepted)
        target = dialog.selectedFiles().value(0);
    if (target.isEmpty())
        return;
    QString error = reportOverwritesInput(target, {run.file});
    try {
        if (error.isNull())
            error = writeReportFile(target, htmlReport(run, m_lastCompleted->statistics));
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

void TfrmMain::showError(const QString &message)
{
    ErrorBox box(QApplication::applicationName(), message, this);
    if (m_messageBoxHook)
        m_messageBoxHook(box);
    else
        box.exec();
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

QPlainTextEdit *TfrmMain::pane(Pane pane) const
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
    if (which == Pane::RichEdit3)
        m_shownDistribution.clear();
}

namespace {

// Each line goes in followed by a line break, so the pane's text always ends with one. The run's own
// insertion is kept out of the undo history: a user's undo would otherwise take back a whole run.
void appendText(QPlainTextEdit *edit, const QString &text)
{
    QTextDocument *doc = edit->document();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    doc->setUndoRedoEnabled(true);
}

} // namespace

void TfrmMain::appendLines(Pane which, const TStringList &lines)
{
    const qsizetype n = lines.Count();
    if (n == 0)
        return;
    // The text is written in place, at its full length: appending line by line cost more than reading the
    // lines from the list.
    std::vector<QString> batch;
    batch.reserve(size_t(n));
    qsizetype length = 0;
    for (qsizetype i = 0; i < n; ++i) {
        batch.push_back(lines.Strings(i));
        length += batch.back().size() + 1;
    }
    if (which == Pane::RichEdit3)
        m_shownDistribution.append(QStringList(batch.cbegin(), batch.cend()));
    QString text(length, Qt::Uninitialized);
    QChar *out = text.data();
    for (size_t i = 0; i < batch.size(); ++i) {
        out = std::copy(batch[i].cbegin(), batch[i].cend(), out);
        *out++ = (i + 1) % kLinesPerBlock == 0 || i + 1 == batch.size() ? QChar(u'\n')
                                                                        : QChar(QChar::LineSeparator);
    }
    QPlainTextEdit *edit = pane(which);
    edit->setUpdatesEnabled(false);
    // A scroll bar that appears narrows the text and so lays out every line once more, which costs more than
    // the insertion on a large export: the bar is made room for before, and stays if the text needs it.
    const Qt::ScrollBarPolicy policy = edit->verticalScrollBarPolicy();
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QTextDocument *doc = edit->document();
    // The batch's first line joins the pane's last block, which may hold text already (a user's typing).
    const int firstBlock = doc->blockCount() - 1;
    appendText(edit, text);
    // A block not yet laid out counts as one line; told its lines, the scroll bar spans all of them at once.
    // Only the batch's blocks are new.
    for (QTextBlock block = doc->findBlockByNumber(firstBlock); block.isValid(); block = block.next())
        if (block.layout()->lineCount() == 0)
            block.setLineCount(int(block.text().count(QChar::LineSeparator)) + 1);
    emit doc->documentLayout()->documentSizeChanged(doc->documentLayout()->documentSize());
    edit->setVerticalScrollBarPolicy(policy);
    edit->setUpdatesEnabled(true);
    edit->viewport()->repaint();
}

void TfrmMain::appendLine(Pane which, const QString &line)
{
    if (which == Pane::RichEdit3)
        m_shownDistribution.append(line);
    appendText(pane(which), line + u'\n');
}

// Logical lines: a line that the pane wraps onto several display lines counts once, and so does each line of
// a batch's block. The text ends with a line break, which leaves an empty last line that is not counted.
qsizetype TfrmMain::paneLineCount(Pane which) const
{
    const QTextDocument *doc = pane(which)->document();
    qsizetype lines = doc->blockCount();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        lines += block.text().count(QChar::LineSeparator);
    return doc->lastBlock().text().isEmpty() ? lines - 1 : lines;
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
