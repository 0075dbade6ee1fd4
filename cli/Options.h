#pragma once

#include "analysis/Suggestions.h"

#include <QString>     // for QString
#include <QStringList> // for QStringList

#include <optional>
#include <span>

// What the command line asks fundtage-cli to do.
struct Options
{
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    QString problem; // what is wrong with the call, for UsageError

    bool json = false;
    bool stats = false; // the statistics as text after each file's report
    QString htmlPath;   // where to write the last file's report page; empty for none
    // Each file with a state of its own, so that nothing (the finder above all) carries over between files.
    bool independent = false;
    QStringList suggestFiles; // listings whose caches are suggested for the challenges
    std::optional<Home> home; // where the suggestions are nearest from
    QStringList files;        // "-" is standard input
};

// One option of the command line, as --help shows it and the parse takes it; the manual page and the
// completion name the same (a test holds them to this list).
struct OptionDefinition
{
    const char *longName;
    const char *shortName; // or null
    const char *argument;  // the name of the value that follows it in the help, or null
    const char *help;      // German, one line
};
std::span<const OptionDefinition> optionDefinitions();

// The arguments without the program's name, read from the left: the first of --help, --version and a usage
// error decides. An unknown option, or no file where files are needed, is a usage error. "--" ends the
// options, and "-" is a file, not an option. An option with a value takes the next argument; none, an empty
// one or an option in its place is a usage error, so that "--html --json" does not write a page named
// "--json"; --html takes no "-" either.
// --home takes LAT,LON in degrees, within ±90 and ±180.
Options parseOptions(const QStringList &args);

// The text of --help, and the line of --version.
QByteArray usageText();
QByteArray versionText();
