#include "FileDrop.h"

#include "Startup.h"

#include <QAction>    // for QAction
#include <QDropEvent> // for QDropEvent
#include <QMimeData>  // for QMimeData
#include <QTimer>     // for QTimer
#include <QWidget>    // for QWidget

FileDrop::FileDrop(QWidget &window, const QAction &open, std::function<void(const QString &)> openFile)
    : QObject(&window), m_window(window), m_open(open), m_openFile(std::move(openFile))
{
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

bool FileDrop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_window)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        take(static_cast<QDropEvent *>(event));
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (take(drop)) {
            // After the drop has been answered, so that the dragging program is not kept waiting for the run.
            QTimer::singleShot(0, &m_window,
                               [open = m_openFile, file = droppedFile(drop->mimeData())] { open(file); });
        }
        return true;
    }
    default:
        return false;
    }
}

// The first of the files dragged, if the window can open it; empty otherwise.
QString FileDrop::droppedFile(const QMimeData *data) const
{
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return QString();
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile() || !isOpenableFile(url.toLocalFile()))
        return QString();
    return url.toLocalFile();
}

bool FileDrop::take(QDropEvent *event) const
{
    if (!m_open.isEnabled() || droppedFile(event->mimeData()).isEmpty()) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}
