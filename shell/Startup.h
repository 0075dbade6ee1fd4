#pragma once

class QApplication;
class QString;

// What the program sets up before it creates its window; shared by the program, its tests and the benchmark.

// The application title the program leaves unset, so the default applies: the executable's file name without
// its folder and without everything from the first full stop on, every character after the first in lower
// case.
QString DefaultTitle(const QString &executablePath);

// Qt's own texts (key names such as "Strg", the file dialog, the message box buttons) in German, whatever the
// user's locale. Returns false when Qt's German translation is not installed.
bool InstallGermanQtTranslation(QApplication &app);

// The window font's family: the system's Tahoma, else the free Tahoma of Wine's fonts registered for this
// process, else the default sans-serif font. Decided once per process.
QString WindowFontFamily();

// All of the above, and the program icon.
void SetUpApplication(QApplication &app);
