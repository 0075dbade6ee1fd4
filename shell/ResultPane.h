#pragma once

#include <QElapsedTimer>  // for QElapsedTimer
#include <QPlainTextEdit> // for QPlainTextEdit
#include <QPoint>         // for QPoint

class TStringList;

// One of the window's three result panes: plain text the user can select, copy and edit, filled by the run.
// A batch of lines goes in at the speed of a large export, kept out of the undo history; its lines are held
// in blocks of many lines, which the selection gestures never show: a triple click selects the one line
// under the mouse, as the arrow keys and Home/End move by the lines shown.
class ResultPane : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ResultPane(QWidget *parent = nullptr);

    // Every line, in order, each followed by a line break; the pane is drawn once, at the end.
    void appendBatch(const TStringList &lines);
    void appendOne(const QString &line);
    // Logical lines: a line that the pane wraps onto several display lines counts once. The text ends with a
    // line break, which leaves an empty last line that is not counted.
    qsizetype lineCount() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void selectLineAt(const QPoint &position);

    // Where and when the last double click was, to know the press that makes it a triple click.
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickAt;
};
