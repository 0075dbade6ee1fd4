#include "ResultPane.h"

#include "platform/TStringList.h"

#include <QAbstractTextDocumentLayout> // for QAbstractTextDocumentLayout
#include <QApplication>                // for QApplication
#include <QClipboard>                  // for QClipboard
#include <QKeyEvent>                   // for QKeyEvent
#include <QMimeData>                   // for QMimeData
#include <QMouseEvent>                 // for QMouseEvent
#include <QSignalBlocker>              // for QSignalBlocker
#include <QStyleHints>                 // for QStyleHints
#include <QTextBlock>                  // for QTextBlock
#include <QTextCursor>                 // for QTextCursor
#include <QTextDocument>               // for QTextDocument
#include <QTextDocumentFragment>       // for QTextDocumentFragment
#include <QTextLayout>                 // for QTextLayout

#include <algorithm>
#include <vector>

namespace {

// A batch goes into a pane as blocks of this many lines, joined within a block by line separators: the text
// document's cost is per block (a block per line made the window's run on 100,000 finds 0.25 s slower, half
// again the CLI's), and a block of short lines is still laid out in no time when it is shown.
constexpr int kLinesPerBlock = 64;
// A whole number of blocks.
constexpr qsizetype kLinesPerPart = 64 * kLinesPerBlock;

// Each line goes in followed by a line break, so the pane's text always ends with one. The run's own
// insertion is kept out of the undo history: a user's undo would otherwise take back a whole run.
void appendText(QPlainTextEdit &edit, const QString &text)
{
    QTextDocument *doc = edit.document();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    doc->setUndoRedoEnabled(true);
}

} // namespace

ResultPane::ResultPane(QWidget *parent) : QPlainTextEdit(parent) {}

void ResultPane::appendBatch(const TStringList &lines)
{
    const qsizetype n = lines.Count();
    if (n == 0)
        return;
    setUpdatesEnabled(false);
    // A scroll bar that appears narrows the text and so lays out every line once more, which costs more than
    // the insertion on a large export: the bar is made room for before, and stays if the text needs it.
    const Qt::ScrollBarPolicy policy = verticalScrollBarPolicy();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QTextDocument *doc = document();
    // The batch's first line joins the pane's last block, which may hold text already (a user's typing).
    const int firstBlock = doc->blockCount() - 1;
    // The text goes in a part of kLinesPerPart lines at a time, each written in place at its full length
    // (appending line by line cost more than reading the lines from the list), instead of a text of the whole
    // batch and a copy of its lines beside the document's own: on 100,000 finds those cost the window's run
    // about 1,100 page faults more. The pane hears of the new size once, below, and not after every part; it
    // is not drawn until the end.
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    {
        const QSignalBlocker quiet(doc->documentLayout());
        QString text;
        for (qsizetype start = 0; start < n; start += kLinesPerPart) {
            const qsizetype end = std::min(n, start + kLinesPerPart);
            qsizetype length = 0;
            for (qsizetype i = start; i < end; ++i)
                length += lines.Strings(i).size() + 1;
            text.resize(length);
            QChar *out = text.data();
            for (qsizetype i = start; i < end; ++i) {
                const QString &line = lines.Strings(i);
                out = std::copy(line.cbegin(), line.cend(), out);
                *out++ =
                    (i + 1) % kLinesPerBlock == 0 || i + 1 == n ? QChar(u'\n') : QChar(QChar::LineSeparator);
            }
            cursor.insertText(text);
        }
    }
    doc->setUndoRedoEnabled(true);
    // A block not yet laid out counts as one line; told its lines, the scroll bar spans all of them at once.
    // Only the batch's blocks are new.
    for (QTextBlock block = doc->findBlockByNumber(firstBlock); block.isValid(); block = block.next())
        if (block.layout()->lineCount() == 0)
            block.setLineCount(int(block.text().count(QChar::LineSeparator)) + 1);
    emit doc->documentLayout()->documentSizeChanged(doc->documentLayout()->documentSize());
    setVerticalScrollBarPolicy(policy);
    setUpdatesEnabled(true);
    viewport()->repaint();
}

void ResultPane::appendOne(const QString &line)
{
    appendText(*this, line + u'\n');
}

qsizetype ResultPane::lineCount() const
{
    const QTextDocument *doc = document();
    qsizetype lines = doc->blockCount();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        lines += block.text().count(QChar::LineSeparator);
    return doc->lastBlock().text().isEmpty() ? lines - 1 : lines;
}

// A combination with Alt is a command, never text for a pane.
void ResultPane::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
#ifdef Q_OS_WIN
    // Ctrl+Alt with a character is AltGr there, which types that character.
    const bool altGr =
        (mods & Qt::ControlModifier) && !event->text().isEmpty() && event->text().at(0).isPrint();
#else
    const bool altGr = false;
#endif
    const int key = event->key();
    const bool edits = !event->text().isEmpty() || key == Qt::Key_Backspace || key == Qt::Key_Delete ||
                       key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Insert;
    if ((mods & Qt::AltModifier) && !altGr && edits) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ResultPane::mouseDoubleClickEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_sinceDoubleClick.start();
        m_doubleClickAt = event->position().toPoint();
    }
}

// The press after a double click, soon and close by, is a triple click. The text control would select the
// whole block, up to 64 lines, and scroll to its end.
void ResultPane::mousePressEvent(QMouseEvent *event)
{
    const bool triple =
        event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
        m_sinceDoubleClick.isValid() &&
        m_sinceDoubleClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (event->position().toPoint() - m_doubleClickAt).manhattanLength() <
            QGuiApplication::styleHints()->startDragDistance();
    m_sinceDoubleClick.invalidate();
    if (!triple) {
        QPlainTextEdit::mousePressEvent(event);
        return;
    }
    selectLineAt(event->position().toPoint());
    event->accept();
}

void ResultPane::selectLineAt(const QPoint &position)
{
    QTextCursor cursor = cursorForPosition(position);
    cursor.movePosition(QTextCursor::StartOfLine);
    cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    // What a selection by mouse gives the window system's selection, where it has one (X11).
    if (QClipboard *clipboard = QApplication::clipboard(); clipboard->supportsSelection())
        clipboard->setText(cursor.selection().toPlainText(), QClipboard::Selection);
}

// Files dragged onto a pane are the window's to open; the pane would insert their names. Refused here, the
// drag goes on to the window.
void ResultPane::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->ignore();
    else
        QPlainTextEdit::dragEnterEvent(event);
}

void ResultPane::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->ignore();
    else
        QPlainTextEdit::dragMoveEvent(event);
}

void ResultPane::dropEvent(QDropEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->ignore();
    else
        QPlainTextEdit::dropEvent(event);
}
