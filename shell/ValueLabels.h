#pragma once

class QLabel;
class QString;
class QWidget;

// Shows `text` in the value label `label`, beside its caption `caption` (empty: none, which the label's own
// name stands in for). A text wider than the room up to `next`, the label that follows on the same line, is
// cut with "…" there, so that it is never drawn over that label; the whole text is the label's tooltip and,
// with its caption, its accessible name ("Anzahl Zeilen: 84024"), so that a screen reader speaks it whole.
// `next` null: the label may run on to its parent's edge.
void showValue(QLabel &label, const QString &caption, const QString &text, const QWidget *next);

// Lets the user select `label`'s text with the mouse and copy it (Ctrl+C or the context menu); a selection
// that reaches the "…" of a cut text copies the whole text from its start on.
void makeValueSelectable(QLabel &label);
