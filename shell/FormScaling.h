#pragma once

#include <QList>   // for QList
#include <QObject> // for QObject
#include <QString> // for QString

class QLabel;
class QMainWindow;
class QPlainTextEdit;
class QWidget;

// The window's layout at the screen's resolution and its place on the screen. The layout is the form's as
// designed, at the resolution of its "PixelsPerInch" property with a window font of "FontHeight" pixels;
// scaled once, when the form is made, then kept: the panes' bottom edges follow the client area's, and the
// window is placed again once the window manager's frame is known.
class FormScaling : public QObject
{
public:
    // `captions` are the fixed texts whose widths decide the scale; `panes` are anchored to the bottom.
    FormScaling(QMainWindow &form, const QString &fontFamily, const QList<QLabel *> &captions,
                const QList<QPlainTextEdit *> &panes);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scaleLayout(const QString &fontFamily, const QList<QLabel *> &captions);
    void placeOnScreen();
    void placeWithFrame();
    void anchorPanes();

    QMainWindow &m_form;
    QWidget *m_client; // the form's client area
    QList<QPlainTextEdit *> m_panes;
    // Distance of each pane's bottom edge from the bottom of the client area, kept when the height changes.
    QList<int> m_paneBottomGap;
    // The client height the layout asks for; the screen may allow less.
    int m_designClientHeight = 0;
    bool m_placedWithFrame = false;
    int m_frameWaits = 0;
};
