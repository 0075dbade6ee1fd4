#pragma once

// What the window's tests share: the program's application set-up, the window's labels and panes found by
// the names the run gives them, and what a run leaves in them.

#include "Startup.h"
#include "WindowDialogs.h"

#include "analysis/Global_Unit.h"
#include "analysis/RunView.h"

#include <QApplication>   // for QApplication
#include <QLabel>         // for QLabel
#include <QPlainTextEdit> // for QPlainTextEdit
#include <QStringList>    // for QStringList
#include <QTest>          // for QTest

namespace windowtest {

inline constexpr RunView::Label kLabels[] = {RunView::Label::lblAnzZeilen, RunView::Label::lblPQ,
                                             RunView::Label::lblFinder, RunView::Label::lblAnz,
                                             RunView::Label::lblTage};
inline constexpr RunView::Pane kPanes[] = {RunView::Pane::RichEdit1, RunView::Pane::RichEdit2,
                                           RunView::Pane::RichEdit3};

inline QLabel *labelOf(const QWidget &window, RunView::Label label)
{
    return window.findChild<QLabel *>(labelName(label));
}

// The value a label holds: its whole text, which it shows cut with "…" where it has no room for it. A label
// showing neither gives what it shows, for the comparison that follows to fail on.
inline QString valueOf(const QLabel *label)
{
    const QString shown = label->text();
    const QString whole = label->accessibleDescription();
    const bool cut = shown.endsWith(u'…') && whole.startsWith(shown.chopped(1));
    return shown == whole || cut ? whole : shown;
}

inline QPlainTextEdit *paneOf(const QWidget &window, RunView::Pane pane)
{
    return window.findChild<QPlainTextEdit *>(paneName(pane));
}

// The pane's text after the lines were appended: each line followed by a line break.
inline QString paneText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + u'\n';
    return text;
}

// The window's dialogs, answered through their seams.
inline WindowDialogs &dialogsOf(const QWidget &window)
{
    return *window.findChild<WindowDialogs *>();
}

inline bool listsExist(const SharedState &state)
{
    return state.LineList && state.DateList && state.DayCountList;
}

// The slots of a `Test` under the application as the program sets it up. Each test closes its own windows;
// the application lives on.
template <typename Test> int runTests(int argc, char *argv[])
{
    setUpBeforeApplication();
    QApplication app(argc, argv);
    setUpApplication(app);
    QApplication::setQuitOnLastWindowClosed(false);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace windowtest
