#pragma once

#include <QString>     // for QString
#include <QStringList> // for QStringList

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
    QStringList files; // "-" is standard input
};

// The arguments without the program's name, read from the left: the first of --help, --version and a usage
// error decides. An unknown option, or no file where files are needed, is a usage error. "--" ends the
// options, and "-" is a file, not an option. --html takes the next argument as its file; none, an empty one,
// "-" or an option in its place is a usage error, so that "--html --json" does not write a page named
// "--json".
Options parseOptions(const QStringList &args);

// The text of --help, and the line of --version.
QByteArray usageText();
QByteArray versionText();
