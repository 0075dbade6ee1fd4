#pragma once

#include <QString>     // for QString
#include <QStringList> // for QStringList

#include <functional>

class QApplication;
class QIcon;
class QWidget;

// What the program sets up before it creates its window; shared by the program, its tests and the benchmark.

// The application title the program leaves unset, so the default applies: the executable's file name without
// its folder and without everything from the first full stop on, every character after the first in lower
// case.
QString defaultTitle(const QString &executablePath);

// Qt's own texts (key names such as "Strg", the file dialog, the message box buttons) in German, whatever the
// user's locale. Returns false when Qt's German translation is not installed.
bool installGermanQtTranslation(QApplication &app);

// The window font's family: the system's Tahoma, else the free Tahoma of Wine's fonts registered for this
// process, else the default sans-serif font. Decided once per process.
QString windowFontFamily();

// The program icon in every size it comes in, its images read at once or when it is first drawn or asked
// for its sizes.
QIcon programIconNow();
QIcon programIcon();

// What must be decided before the application object exists: the scale factor of a fractional screen
// resolution is rounded down to a whole device pixel ratio, so that every frame line falls on a pixel and the
// layout, scaled from the logical resolution, keeps its design proportions.
void setUpBeforeApplication();

// All of the above, the program icon, and settings kept out of the user's home folder.
void setUpApplication(QApplication &app);

// What the command line asks for. `arguments` come without the program's name.
struct StartRequest
{
    enum class Kind { Window, Usage, Version };
    Kind kind = Kind::Window;
    QString file; // the file to analyse at once; empty: none
};
StartRequest parseArguments(const QStringList &arguments);
QString windowUsageText();
QString windowVersionText();

// Whether a dropped or named file is one the window opens: a local GPX export, or a ZIP archive of one.
bool isOpenableFile(const QString &path);

// Calls `then` once, after `window` has been painted for the first time: a run from the command line finds
// the window as a run from the menu does, shown with its reset labels and empty panes, and not black for as
// long as the file takes to load.
void afterFirstPaint(QWidget &window, std::function<void()> then);
