#pragma once

#include "ExportLines.h"
#include "RunWarnings.h"
#include "platform/TStringList.h"

#include <QString> // for QString

#include <array>
#include <functional>
#include <memory>
#include <vector>

class ByteSource;

// The state an analysis run works on. The window and the CLI each use the one process-wide instance,
// globalState(), so that a run sees what earlier runs left (the finder, above all); a test makes its own.
struct SharedState
{
    // Created by the window's creation handler (or createLists) and released by its close handler.
    std::unique_ptr<TStringList> LineList;
    std::unique_ptr<TStringList> DateList;
    std::unique_ptr<TStringList> DayCountList;
    // LineList's content from the load to the per-day tally: the opened file's lines, of which only those the
    // scan can reach are kept, and of those only what the scan takes from them. The load empties LineList and
    // fills this; the tally empties this and fills LineList with the per-day lines.
    ExportLines fileLines;
    // The cache of each counted find, taken from fileLines before the tally empties it.
    std::shared_ptr<const CacheLines> caches;
    // Whether the load reads the finds' caches. They cost as much as the rest of the pass, and only the cache
    // figures need them: the CLI's plain lists do without; the window keeps them for a report saved later.
    bool readCaches = true;
    // Asked before every read of the load: true ends the run with its German message (the window, closed
    // while a file that does not end is read). Called on the thread that runs the analysis.
    std::function<bool()> loadCancelled;
    // How the load opens its file, where the caller has its own way; unset, as the CLI opens it.
    std::function<std::unique_ptr<ByteSource>(const QString &path)> loadSource;

    qint32 LineCount = 0;
    // Written only when a file has a finder line, never emptied by a run.
    QString FinderId;
    QString FinderName;

    // The finds-per-day distribution: rows of (finds per day, number of days). The table doubles its capacity
    // as it fills, CountTableUsed and CountTableCapacity keeping count. Nothing reads the capacity or the
    // rows beyond the used ones; they are kept on purpose, as part of the shared state: build nothing on
    // them, and do not remove them.
    std::vector<std::array<qint32, 2>> CountTable;
    qint32 CountTableUsed = 0;
    qint32 CountTableCapacity = 0;

    // What the last run noticed for its warnings; emptied at the start of every run.
    RunFacts facts;

    void createLists();
    void releaseLists();
};

SharedState &globalState();
