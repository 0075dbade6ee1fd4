#pragma once

#include <QString>  // for QString
#include <QtGlobal> // for qint32

#include <utility>

class RunView;
struct SharedState;

// The first stage of a run: the opened file's lines and what is taken from them at fixed places.

// Reads the file in the one pass into fileLines (what the scan, the warnings and, when readCaches asks for
// them, the cache figures need of its lines), empties LineList, whose place fileLines takes until the tally,
// sets LineCount and notes the load's facts for the warnings.
void loadFindFile(SharedState &state, const QString &path);

// The query name, from the file's third line.
QString queryName(SharedState &state);

// Looks for the first finder line from position 10 on and, when there is one, sets FinderId and FinderName.
void findFinder(SharedState &state);

// The finder id and name that the finder parse takes from `line`.
std::pair<QString, QString> finderOf(QString line);

// FinderId and FinderName as the window shows them.
QString finderLabelText(const SharedState &state);

// Adds the date of every counted find log to DateList, which it switches to sorted order with duplicates;
// lets the view process its messages after each date. Returns the number of finds counted.
qint32 scanFindLogs(SharedState &state, RunView &view);
