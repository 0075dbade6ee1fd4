#include "ValueLabels.h"

#include <QApplication>      // for QApplication
#include <QClipboard>        // for QClipboard
#include <QContextMenuEvent> // for QContextMenuEvent
#include <QFontMetrics>      // for QFontMetrics
#include <QKeyEvent>         // for QKeyEvent
#include <QLabel>            // for QLabel
#include <QMenu>             // for QMenu
#include <QString>           // for QString
#include <QWidget>           // for QWidget

namespace {

// The label's whole value, of which it may show only the beginning.
constexpr char kWholeValue[] = "wholeValue";

QString wholeValue(const QLabel &label)
{
    return label.property(kWholeValue).toString();
}

// What a copy of the label's selection gives: what is selected, and where the selection takes in the "…"
// of a cut text, the whole rest of the value.
QString selectedValue(const QLabel &label)
{
    const int start = label.selectionStart();
    if (start < 0)
        return QString();
    const int length = int(label.selectedText().size());
    const bool toTheEnd = start + length >= label.text().size();
    return wholeValue(label).mid(start, toTheEnd ? -1 : length);
}

// Copying from the label, by key and by its context menu, with the rule above; Qt's own copy would take the
// "…" in place of the text it stands for.
class ValueCopy : public QObject
{
public:
    explicit ValueCopy(QLabel &label) : QObject(&label), m_label(label) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
            copy();
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            QMenu menu;
            QAction *copyAction = menu.addAction(QStringLiteral("&Kopieren"), [this] { copy(); });
            copyAction->setEnabled(m_label.hasSelectedText());
            menu.addAction(QStringLiteral("Alles &auswählen"),
                           [this] { m_label.setSelection(0, int(m_label.text().size())); });
            menu.exec(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        return false;
    }

private:
    void copy()
    {
        if (m_label.hasSelectedText())
            QApplication::clipboard()->setText(selectedValue(m_label));
    }

    QLabel &m_label;
};

} // namespace

void showValue(QLabel &label, const QString &caption, const QString &text, const QWidget *next)
{
    label.setProperty(kWholeValue, text);
    label.setText(text);
    label.adjustSize();
    const QFontMetrics metrics = label.fontMetrics();
    if (next) {
        // A space's width before the next label, as between a caption and its value.
        const int room = next->x() - label.x() - metrics.horizontalAdvance(u' ');
        if (label.width() > room) {
            const int margins = label.width() - metrics.horizontalAdvance(text);
            label.setText(metrics.elidedText(text, Qt::ElideRight, qMax(0, room - margins)));
            label.adjustSize();
        }
    }
    // Qt draws a tooltip that looks like markup as markup, and a screen reader speaks the tooltip: a value
    // such as "<b>x</b>" is given escaped, and as plain text in the description the reader takes instead.
    label.setToolTip(Qt::mightBeRichText(text)
                         ? QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(text.toHtmlEscaped())
                         : text);
    label.setAccessibleDescription(text);
    label.setAccessibleName(caption.isEmpty() ? text : text.isEmpty() ? caption : caption + u' ' + text);
}

void makeValueSelectable(QLabel &label)
{
    label.setTextInteractionFlags(Qt::TextSelectableByMouse);
    label.installEventFilter(new ValueCopy(label));
}
