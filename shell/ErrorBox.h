#pragma once

#include <QDialog>     // for QDialog
#include <QPixmap>     // for QPixmap
#include <QStringList> // for QStringList

class QDialogButtonBox;
class QLabel;

// The window's error box: the application's name as caption, the error icon, the message and one "OK"
// button, as a message box shows them; below the message, the run's warnings, which often say why it failed.
// A completed run's warnings come in a box of the same kind with the information icon and no message.
//
// A message box wraps every line wider than a fixed share of the screen (at most 1000 pixels); this box grows
// with the message's longest line as far as the screen's free area allows, so that each line (a path, say)
// reads as one, and wraps only what is wider than the screen. The warnings are sentences: they wrap at a
// reading width, or at the message's width where that is wider.
class ErrorBox : public QDialog
{
    Q_OBJECT

public:
    enum class Icon { Error, Information };

    ErrorBox(const QString &title, const QString &message, QWidget *parent)
        : ErrorBox(title, message, QStringList(), Icon::Error, parent)
    {
    }
    // `message` may be empty where there are warnings.
    ErrorBox(const QString &title, const QString &message, const QStringList &warnings, Icon icon,
             QWidget *parent);

    QString text() const;
    QStringList warnings() const { return m_warningTexts; }
    Icon icon() const { return m_iconKind; }
    QPixmap iconPixmap() const;
    QLabel *textLabel() const { return m_text; }
    QLabel *warningsLabel() const { return m_warnings; }
    QDialogButtonBox *buttons() const { return m_buttons; }

private:
    void fitToScreen(QWidget *parent);

    Icon m_iconKind;
    QStringList m_warningTexts;
    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;     // null without a message
    QLabel *m_warnings = nullptr; // null without warnings
    QDialogButtonBox *m_buttons = nullptr;
};
