#include "ErrorBox.h"

#include <QDialogButtonBox> // for QDialogButtonBox
#include <QGridLayout>      // for QGridLayout
#include <QLabel>           // for QLabel
#include <QScreen>          // for QScreen
#include <QStyle>           // for QStyle

ErrorBox::ErrorBox(const QString &title, const QString &message, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(title);
    m_icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_icon->setPixmap(style()
                          ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this)
                          .pixmap(QSize(iconSize, iconSize), devicePixelRatio()));
    m_icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_text = new QLabel(message, this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(false);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Selectable where the style lets a message box's text be, so that a path can be copied.
    m_text->setTextInteractionFlags(Qt::TextInteractionFlags(
        style()->styleHint(QStyle::SH_MessageBox_TextInteractionFlags, nullptr, this)));
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    m_buttons->setCenterButtons(style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_icon, 0, 0);
    grid->addWidget(m_text, 0, 1);
    grid->addWidget(m_buttons, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setHorizontalSpacing(2 * grid->horizontalSpacing());
    fitToScreen(parent);
}

QString ErrorBox::text() const
{
    return m_text->text();
}

QPixmap ErrorBox::iconPixmap() const
{
    return m_icon->pixmap();
}

// As wide as the longest line needs, at most the screen's free width less the frame that the window manager
// puts around the parent window (and will around the box); wider text wraps at that width.
void ErrorBox::fitToScreen(QWidget *parent)
{
    QSize size = sizeHint();
    const QScreen *screen = parent ? parent->screen() : this->screen();
    if (!screen)
        return;
    int frame = 0;
    if (parent && parent->window()->isVisible())
        frame = parent->window()->frameGeometry().width() - parent->window()->geometry().width();
    const int widest = screen->availableGeometry().width() - frame;
    if (size.width() > widest) {
        m_text->setWordWrap(true);
        size = QSize(widest, layout()->totalHeightForWidth(widest));
    }
    setFixedSize(size);
}
