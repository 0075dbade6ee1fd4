#pragma once

#include <QString> // for QString

class TStringList;

// What an analysis run does to the window: the operations of the main window it uses, so that the window
// and the CLI (and a test's recorder) drive one and the same sequence.
class RunView
{
public:
    enum class Label { lblAnzZeilen, lblPQ, lblFinder, lblAnz, lblTage };
    enum class Pane { RichEdit1, RichEdit2, RichEdit3 };
    // Where the run lets waiting window messages through: after the finder is shown, after each date the
    // scan adds, and after the find count is shown.
    enum class MessagePoint { AfterFinder, AfterDate, AfterFindCount };

    virtual ~RunView() = default;

    virtual void setLabel(Label label, const QString &text) = 0;
    virtual void clearPane(Pane pane) = 0;
    // Every entry of the list, in order, as one batch.
    virtual void appendLines(Pane pane, const TStringList &lines) = 0;
    virtual void appendLine(Pane pane, const QString &line) = 0;
    virtual qsizetype paneLineCount(Pane pane) const = 0;
    virtual void processMessages(MessagePoint point) = 0;
};

// The design's name of a label or pane ("lblAnzZeilen", "RichEdit1"): the window's object names, and what
// tests and logs call them.
QString labelName(RunView::Label label);
QString paneName(RunView::Pane pane);
