#pragma once

#include "ErrorBox.h"

#include "analysis/RunView.h"

#include <QElapsedTimer> // for QElapsedTimer
#include <QMainWindow>   // for QMainWindow
#include <QString>       // for QString
#include <QStringList>   // for QStringList

#include <memory>

class ResultPane;
class WindowDialogs;
struct SharedState;
struct SuggestionSources;

namespace Ui {
class TfrmMain;
}

// The main window: five value labels, three panes, the menu "Datei", and the analysis run that opening a file
// starts; it is the view the run shows its values in. Its other parts have rooms of their own: the layout's
// scaling and the placement on the screen (FormScaling), the panes' filling (ResultPane), dropped files
// (FileDrop), the dialogs (WindowDialogs) and the value labels' texts (ValueLabels). The last completed run's
// report page can be shown in the browser or saved.
class TfrmMain : public QMainWindow, public RunView
{
    Q_OBJECT

public:
    // `state` is the process's shared state in the program; a test gives its own. `fontFamily` is the window
    // font's family; the layout is scaled to it.
    explicit TfrmMain(SharedState &state, const QString &fontFamily, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The analysis run on `fileName`, as after the open dialog was accepted with it. Shows the error box when
    // the run ends through an error; a close asked for meanwhile is carried out afterwards, with no box, and
    // ends a load that goes on beyond a second (a pipe, a huge archive). Devices and pipes without data are
    // refused.
    void FileOpen1Accept(const QString &fileName);
    void ResetLabels();
    bool runInProgress() const { return m_running; }

    // RunView
    void setLabel(Label label, const QString &text) override;
    void clearPane(Pane pane) override;
    void appendLines(Pane pane, const TStringList &lines) override;
    void appendLine(Pane pane, const QString &line) override;
    qsizetype paneLineCount(Pane pane) const override;
    void processMessages(MessagePoint point) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormClose();
    void FileOpen1Execute();
    void FileLoadSuggestions1Execute();
    void FileShowReport1Execute();
    void FileSaveReport1Execute();
    QString writeLastReport(const QString &target);
    void openMenu();
    void updateActions();
    void showError(const QString &message, const QStringList &warnings = {});
    void showMessageBox(const QString &message, const QStringList &warnings, ErrorBox::Icon icon);
    ResultPane *pane(Pane pane) const;

    std::unique_ptr<Ui::TfrmMain> ui;
    SharedState &m_state;
    WindowDialogs *m_dialogs; // a child of the window
    bool m_running = false;
    bool m_closeRequested = false;
    bool m_closed = false;
    QElapsedTimer m_sinceDispatch;
    int m_datesSinceClock = 0;
    // Where the open dialog starts: the last folder a file was opened from that could be read, for this
    // process only.
    QString m_lastFolder;
    // What the report page needs of the last completed run; a run that fails leaves it as it was.
    struct CompletedRun;
    std::unique_ptr<CompletedRun> m_lastCompleted;
    // The listings loaded through "Vorschläge laden...", for every report page from then on.
    std::shared_ptr<const SuggestionSources> m_suggestions;
};

// The one main window of the process, set by the program's main block once the window exists. Nothing reads
// it: the window is reached through the objects that hold it, and tests make windows of their own. It is kept
// as the program's named reference to its window; build nothing on it, and do not remove it.
extern TfrmMain *frmMain;
