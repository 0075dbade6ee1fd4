#include "FormScaling.h"

#include <QEvent>         // for QEvent
#include <QFontMetricsF>  // for QFontMetricsF
#include <QLabel>         // for QLabel
#include <QMainWindow>    // for QMainWindow
#include <QMenuBar>       // for QMenuBar
#include <QPlainTextEdit> // for QPlainTextEdit
#include <QScreen>        // for QScreen
#include <QStyle>         // for QStyle
#include <QTimer>         // for QTimer

namespace {

// The rich-edit control's default tab stops: every half inch, 60 pixels at the design's 120 pixels per inch.
constexpr qreal kDesignTabStop = 60;

int scaled(int designValue, qreal factor)
{
    return qRound(designValue * factor);
}

// A size limit of 0 or "none" means the same at any scale.
int scaledLimit(int designValue, qreal factor)
{
    return designValue == 0 || designValue == QWIDGETSIZE_MAX ? designValue : scaled(designValue, factor);
}

void scaleWidgets(QWidget *parent, qreal factor, const QFont &ownFont)
{
    for (QWidget *w : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QRect g = w->geometry();
        const QSize minimum(scaledLimit(w->minimumWidth(), factor), scaledLimit(w->minimumHeight(), factor));
        const QSize maximum(scaledLimit(w->maximumWidth(), factor), scaledLimit(w->maximumHeight(), factor));
        // Limits first, widest range first, so that no old limit clamps the new size.
        w->setMinimumSize(0, 0);
        w->setMaximumSize(maximum);
        w->setMinimumSize(minimum);
        w->setGeometry(scaled(g.x(), factor), scaled(g.y(), factor), scaled(g.width(), factor),
                       scaled(g.height(), factor));
        if (w->testAttribute(Qt::WA_SetFont)) {
            QFont font = w->font();
            font.setFamily(ownFont.family());
            font.setPixelSize(ownFont.pixelSize());
            w->setFont(font);
        }
        // A pane's scroll bars and viewport are its own business.
        if (!qobject_cast<QAbstractScrollArea *>(w))
            scaleWidgets(w, factor, ownFont);
    }
}

} // namespace

FormScaling::FormScaling(QMainWindow &form, const QString &fontFamily, const QList<QLabel *> &captions,
                         const QList<QPlainTextEdit *> &panes)
    : QObject(&form), m_form(form), m_client(form.centralWidget()), m_panes(panes)
{
    scaleLayout(fontFamily, captions);
    form.installEventFilter(this);
    m_client->installEventFilter(this);
}

bool FormScaling::eventFilter(QObject *watched, QEvent *event)
{
    // By address alone: the filter also sees the events of the form's destruction.
    if (watched == m_client && event->type() == QEvent::Resize)
        anchorPanes();
    else if (watched == &m_form && event->type() == QEvent::Show && !m_placedWithFrame)
        QTimer::singleShot(0, this, &FormScaling::placeWithFrame);
    return false;
}

// The layout is designed at 120 pixels per inch with Tahoma. The window font, and the labels' own fonts with
// it, follow the screen's logical resolution; then every position and size is scaled by how wide the fixed
// captions really render against their design widths (where the labels sized themselves to them), the widest
// ratio deciding, since the texts collide along that axis and the fonts at hand differ in width from Tahoma.
// Scaling the own fonts by that ratio too, as VCL does, lets "Caches:" run into its value with a font wider
// than Tahoma: their text would grow as fast as the room for it.
void FormScaling::scaleLayout(const QString &fontFamily, const QList<QLabel *> &captions)
{
    const int designPpi = m_form.property("PixelsPerInch").toInt();
    const int designFontHeight = m_form.property("FontHeight").toInt();
    const QSize designClient = m_form.size();
    for (QPlainTextEdit *pane : m_panes)
        m_paneBottomGap.append(designClient.height() - pane->geometry().bottom() - 1);

    QFont windowFont(fontFamily);
    windowFont.setPixelSize(qMax(1, qRound(designFontHeight * m_form.logicalDpiY() / qreal(designPpi))));
    m_form.centralWidget()->setFont(windowFont);
    qreal factor = 0;
    for (const QLabel *caption : captions) {
        QFont font = windowFont;
        font.setBold(caption->font().bold());
        factor =
            qMax(factor, QFontMetricsF(font).horizontalAdvance(caption->text()) / qreal(caption->width()));
    }

    QFont ownFont(fontFamily);
    ownFont.setPixelSize(windowFont.pixelSize());
    scaleWidgets(m_form.centralWidget(), factor, ownFont);
    for (int &gap : m_paneBottomGap)
        gap = scaled(gap, factor);
    for (QLabel *l : m_form.centralWidget()->findChildren<QLabel *>())
        l->adjustSize();
    for (QPlainTextEdit *pane : m_panes)
        pane->setTabStopDistance(kDesignTabStop * factor);

    // The width is the client area's; the frame around it is the window manager's.
    m_form.setFixedWidth(scaled(designClient.width(), factor));
    m_designClientHeight = m_form.menuBar()->sizeHint().height() + scaled(designClient.height(), factor);
    m_form.resize(m_form.width(), m_designClientHeight);
    placeOnScreen();
}

// Centred on the screen's free area; where the window is taller than that area, it is made as tall as the
// area allows, so that its title bar stays on the screen. The width stays. Until the window manager has put
// its frame around the window, the frame is taken to be a title bar of the style's height.
void FormScaling::placeOnScreen()
{
    const QScreen *s = m_form.screen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    const QRect client = m_form.geometry();
    const QRect frame = m_form.frameGeometry();
    QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                     frame.bottom() - client.bottom());
    if (margins.isNull())
        margins.setTop(m_form.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &m_form));
    const int height = qMin(m_designClientHeight, area.height() - margins.top() - margins.bottom());
    const QRect outer = QStyle::alignedRect(
        Qt::LeftToRight, Qt::AlignCenter,
        QSize(m_form.width() + margins.left() + margins.right(), height + margins.top() + margins.bottom()),
        area);
    m_form.setGeometry(outer.left() + margins.left(), outer.top() + margins.top(), m_form.width(), height);
}

// The window manager frames the window some moments after it is shown, and tells no event: looked for a
// second at most. Once the frame is known, the window is placed again if the estimate let it reach over the
// screen's edge.
void FormScaling::placeWithFrame()
{
    constexpr int kWaits = 20;
    constexpr int kWaitMs = 50;
    if (m_placedWithFrame)
        return;
    if (m_form.frameGeometry() == m_form.geometry() && ++m_frameWaits < kWaits) {
        QTimer::singleShot(kWaitMs, this, &FormScaling::placeWithFrame);
        return;
    }
    m_placedWithFrame = true;
    if (const QScreen *s = m_form.screen()) {
        const QRect area = s->availableGeometry();
        if (m_form.frameGeometry().top() < area.top() || m_form.frameGeometry().bottom() > area.bottom())
            placeOnScreen();
    }
}

void FormScaling::anchorPanes()
{
    const int clientHeight = m_form.centralWidget()->height();
    for (qsizetype i = 0; i < m_panes.size(); ++i) {
        const QRect g = m_panes[i]->geometry();
        m_panes[i]->setGeometry(g.x(), g.y(), g.width(), qMax(0, clientHeight - m_paneBottomGap[i] - g.y()));
    }
}
