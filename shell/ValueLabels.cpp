#include "ValueLabels.h"

#include <QFontMetrics> // for QFontMetrics
#include <QLabel>       // for QLabel
#include <QString>      // for QString
#include <QWidget>      // for QWidget

void showValue(QLabel &label, const QString &caption, const QString &text, const QWidget *next)
{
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
