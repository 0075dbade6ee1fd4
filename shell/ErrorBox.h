#pragma once

#include <QDialog> // for QDialog
#include <QPixmap> // for QPixmap

class QDialogButtonBox;
class QLabel;

// The window's error box: the application's name as caption, the error icon, the message and one "OK"
// button, as a message box shows them. A message box wraps every line wider than a fixed share of the screen
// (at most 1000 pixels); this box grows with the message's longest line as far as the screen's free area
// allows, so that each line reads as one, and wraps only what is wider than the screen.
class ErrorBox : public QDialog
{
    Q_OBJECT

public:
    ErrorBox(const QString &title, const QString &message, QWidget *parent);

    QString text() const;
    QPixmap iconPixmap() const;
    QLabel *textLabel() const { return m_text; }
    QDialogButtonBox *buttons() const { return m_buttons; }

private:
    void fitToScreen(QWidget *parent);

    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
