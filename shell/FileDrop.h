#pragma once

#include <QObject> // for QObject
#include <QString> // for QString

#include <functional>

class QAction;
class QDropEvent;
class QMimeData;
class QWidget;

// Files dragged onto the window, its panes included: the first of them, if the window opens such a file, is
// opened as if the open dialog had been accepted with it. A drag is taken as the open action is: only while
// that action is enabled, so not while a run goes on.
class FileDrop : public QObject
{
public:
    FileDrop(QWidget &window, const QAction &open, std::function<void(const QString &)> openFile);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString droppedFile(const QMimeData *data) const;
    bool take(QDropEvent *event) const;

    QWidget &m_window;
    const QAction &m_open;
    std::function<void(const QString &)> m_openFile;
};
