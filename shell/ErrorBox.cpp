#include "ErrorBox.h"

#include <QDialogButtonBox> // for QDialogButtonBox
#include <QGridLayout>      // for QGridLayout
#include <QLabel>           // for QLabel
#include <QScreen>          // for QScreen
#include <QStyle>           // for QStyle

namespace {

// Characters of an average width per line of the warnings: a line of a book, which reads without losing the
// next line's start.
constexpr int kReadingChars = 72;

} // namespace

ErrorBox::ErrorBox(const QString &title, const QString &message, const QStringList &warnings, Icon icon,
                   QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_iconKind(icon), m_warningTexts(warnings)
{
    setWindowTitle(title);
    m_icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    const QStyle::StandardPixmap standard =
        icon == Icon::Error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation;
    m_icon->setPixmap(
        style()->standardIcon(standard, nullptr, this).pixmap(QSize(iconSize, iconSize), devicePixelRatio()));
    m_icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // Selectable where the style lets a message box's text be, so that a path can be copied.
    const auto interaction = Qt::TextInteractionFlags(
        style()->styleHint(QStyle::SH_MessageBox_TextInteractionFlags, nullptr, this));
    const auto makeText = [this, interaction](const QString &text, bool wrap) {
        auto *label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(wrap);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextInteractionFlags(interaction);
        return label;
    };
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_icon, 0, 0, 2, 1);
    if (!message.isEmpty()) {
        m_text = makeText(message, false);
        grid->addWidget(m_text, 0, 1);
    }
    if (!warnings.isEmpty()) {
        m_warnings = makeText(warnings.join(QStringLiteral("\n\n")), true);
        grid->addWidget(m_warnings, 1, 1);
        if (m_text)
            grid->setVerticalSpacing(2 * grid->verticalSpacing());
    }
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    m_buttons->setCenterButtons(style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    grid->addWidget(m_buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    grid->setHorizontalSpacing(2 * grid->horizontalSpacing());
    fitToScreen(parent);
}

QString ErrorBox::text() const
{
    return m_text ? m_text->text() : QString();
}

QPixmap ErrorBox::iconPixmap() const
{
    return m_icon->pixmap();
}

// As wide as the longest line of the message needs, at most the screen's free width less the frame that the
// window manager puts around the parent window (and will around the box); wider text wraps at that width.
void ErrorBox::fitToScreen(QWidget *parent)
{
    if (m_warnings) {
        const int reading = m_warnings->fontMetrics().averageCharWidth() * kReadingChars;
        m_warnings->setMinimumWidth(qMax(reading, m_text ? m_text->sizeHint().width() : 0));
    }
    QSize size = sizeHint();
    const QScreen *screen = parent ? parent->screen() : this->screen();
    if (screen) {
        int frame = 0;
        if (parent && parent->window()->isVisible())
            frame = parent->window()->frameGeometry().width() - parent->window()->geometry().width();
        const int widest = screen->availableGeometry().width() - frame;
        if (size.width() > widest) {
            if (m_text)
                m_text->setWordWrap(true);
            if (m_warnings)
                m_warnings->setMinimumWidth(0);
            size.setWidth(widest);
        }
    }
    if (layout()->hasHeightForWidth())
        size.setHeight(layout()->totalHeightForWidth(size.width()));
    setFixedSize(size);
}
