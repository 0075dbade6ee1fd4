#pragma once

#include "Challenges.h"

#include <QSet>        // for QSet
#include <QString>     // for QString
#include <QStringList> // for QStringList

#include <optional>
#include <vector>

class CacheLines;

// A cache of a listing, with the fields the challenges look at; a field it lacks is unknown there.
struct ListedCache
{
    QString code; // null when the cache has none
    ChallengeCache fields;
    bool archived = false;
    bool hasPosition = false;
    double lat = 0;
    double lon = 0;
};

// The caches of one listing file, in file order, and how many of them lack a field a challenge needs.
struct Listing
{
    QString path;
    std::vector<ListedCache> caches;
    qsizetype incomplete = 0;
};

// Reads a listing by the finds export's line rules and cache rule; throws RunError as a run's load does.
Listing readListing(const QString &path);
Listing listingFromBytes(const QByteArray &bytes);

// Those of `codes` that a run's finds have found.
QSet<QString> foundAmong(const CacheLines &caches, const QSet<QString> &codes);

struct Home
{
    double lat = 0;
    double lon = 0;
};

// Great-circle distance in kilometres, on a sphere of the Earth's mean radius.
double distanceKm(const Home &home, double lat, double lon);

// The caches that would fill the missing cells of the challenges: of the listings' caches those neither
// archived nor found, each code once (the first listing's), at most kPerCell a cell, nearest first with a
// home (a cache without position after those with one), else by code; ties by code.
struct Suggestions
{
    static constexpr qsizetype kPerCell = 5;
    static constexpr qsizetype kBest = 10;

    struct Candidate
    {
        ListedCache cache;
        std::optional<double> distanceKm; // with a home and a position
    };
    struct CellCandidates
    {
        qsizetype cell; // of the challenge's cells
        std::vector<qsizetype> candidates;
    };
    struct ForChallenge
    {
        qsizetype challenge;               // of the challenges suggested for
        std::vector<CellCandidates> cells; // the missing cells that a candidate fills, in the table's order
    };
    // A cell that a candidate fills: the challenge (of `challenges`) and its cell.
    struct Fill
    {
        qsizetype challenge;
        qsizetype cell;
    };
    struct Best
    {
        qsizetype candidate;
        std::vector<Fill> fills;
    };

    bool hasHome = false;
    std::vector<Candidate> candidates; // in the order of the suggestions
    std::vector<ForChallenge> challenges;
    std::vector<Best> best; // the kBest that fill the most missing cells
};

Suggestions suggest(const std::vector<ChallengeProgress> &challenges, const std::vector<Listing> &listings,
                    const QSet<QString> &found, const std::optional<Home> &home);

// The listings asked for, read once before the runs whose challenges they serve: a file that cannot be read
// or holds no cache gives a warning instead, and so do caches that lack fields.
struct SuggestionSources
{
    std::vector<Listing> listings;
    QStringList warnings;
    std::optional<Home> home;
};
SuggestionSources readSuggestionSources(const QStringList &paths, const std::optional<Home> &home);

// What a run's report shows of the suggestions: its challenges, the caches that fill them, and the
// warnings of the sources; a listing that is the run's own file is left out with a warning of its own.
struct RunSuggestions
{
    std::vector<ChallengeProgress> challenges;
    Suggestions suggestions;
    QStringList warnings;
};
RunSuggestions suggestFor(const QString &file, const SuggestionSources &sources, const FindStatistics &stats,
                          const CacheLines &caches);
