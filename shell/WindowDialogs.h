#pragma once

#include <QObject>     // for QObject
#include <QString>     // for QString
#include <QStringList> // for QStringList

#include <functional>
#include <optional>

class ErrorBox;
class QFileDialog;
class QUrl;
class QWidget;

// The window's modal dialogs: the open dialog, the report's save dialog and the message box, and the
// desktop's browser. Owned by the window, which asks them; a test finds them among the window's children and
// answers them through the seams, as a user would, and never starts a browser.
class WindowDialogs : public QObject
{
    Q_OBJECT

public:
    explicit WindowDialogs(QWidget &window);

    // The file the user chose to open, starting in `folder` (empty: the dialog's default); empty when the
    // user cancelled.
    QString askOpenFile(const QString &folder);
    // The listings the user chose to suggest caches from; empty when the user cancelled.
    QStringList askSuggestionFiles(const QString &folder);
    // Where the report on `analysedFile` goes; empty when the user cancelled.
    QString askReportFile(const QString &analysedFile);
    void show(ErrorBox &box);
    // Opens `page` in the desktop's browser; false when none could be started.
    bool openInBrowser(const QUrl &page);

    // Test seams. The next open request (of a file to analyse or of listings) takes `fileName` instead of
    // asking the user; an empty name stands for a cancelled dialog. The report's save dialog, set up, is
    // handed to `saveHook` instead of being shown, and the name it returns is taken as chosen (empty:
    // cancelled). A message box is handed to `hook` instead of being shown.
    void setNextFileName(const QString &fileName) { m_nextFileName = fileName; }
    void setSaveDialogHook(std::function<QString(QFileDialog &)> saveHook)
    {
        m_saveHook = std::move(saveHook);
    }
    void setMessageBoxHook(std::function<void(ErrorBox &)> hook) { m_messageBoxHook = std::move(hook); }
    // A page to open is handed to `browserHook` instead of the browser, and its answer taken as the
    // browser's.
    void setBrowserHook(std::function<bool(const QUrl &)> browserHook)
    {
        m_browserHook = std::move(browserHook);
    }

private:
    QWidget &m_window;
    std::optional<QString> m_nextFileName;
    std::function<QString(QFileDialog &)> m_saveHook;
    std::function<void(ErrorBox &)> m_messageBoxHook;
    std::function<bool(const QUrl &)> m_browserHook;
};
