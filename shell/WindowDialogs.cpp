#include "WindowDialogs.h"

#include "ErrorBox.h"

#include <QDesktopServices> // for QDesktopServices
#include <QFileDialog>      // for QFileDialog
#include <QFileInfo>        // for QFileInfo
#include <QUrl>             // for QUrl
#include <QWidget>          // for QWidget

WindowDialogs::WindowDialogs(QWidget &window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("WindowDialogs"));
}

QString WindowDialogs::askOpenFile(const QString &folder)
{
    if (m_nextFileName) {
        const QString fileName = *m_nextFileName;
        m_nextFileName.reset();
        return fileName;
    }
    QFileDialog dialog(&m_window);
    // Qt's own dialog: a desktop's dialog would record the file in the user's list of recent files.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A name that does not exist is refused in the dialog: accepted, it would start a run that fails and
    // wipes the results shown.
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A Pocket Query arrives as a ZIP archive, which is read as it is.
    dialog.setNameFilters({QStringLiteral("GPX-Dateien (*.gpx)"), QStringLiteral("ZIP-Archive (*.zip)")});
    dialog.setDefaultSuffix(QStringLiteral("gpx"));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QStringList WindowDialogs::askSuggestionFiles(const QString &folder)
{
    if (m_nextFileName) {
        const QString fileName = *m_nextFileName;
        m_nextFileName.reset();
        return fileName.isEmpty() ? QStringList() : QStringList{fileName};
    }
    QFileDialog dialog(&m_window, QStringLiteral("Vorschläge laden"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Several Pocket Queries at once, as --suggest takes them.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters({QStringLiteral("GPX-Dateien und ZIP-Archive (*.gpx *.zip)")});
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString WindowDialogs::askReportFile(const QString &analysedFile)
{
    const QFileInfo analysed(analysedFile);
    // Named in the caption, since after a failed run the window no longer shows the run the report is of.
    QFileDialog dialog(&m_window, QStringLiteral("Bericht über „%1“ speichern").arg(analysed.fileName()));
    // Qt's own dialog, as for opening: a desktop's dialog would record the file among the recent ones.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("HTML-Dateien (*.html)"));
    dialog.setDefaultSuffix(QStringLiteral("html"));
    dialog.setDirectory(analysed.absolutePath());
    dialog.selectFile(analysed.completeBaseName() + QStringLiteral("-bericht.html"));
    if (m_saveHook)
        return m_saveHook(dialog);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

void WindowDialogs::show(ErrorBox &box)
{
    if (m_messageBoxHook)
        m_messageBoxHook(box);
    else
        box.exec();
}

bool WindowDialogs::openInBrowser(const QUrl &page)
{
    return m_browserHook ? m_browserHook(page) : QDesktopServices::openUrl(page);
}
