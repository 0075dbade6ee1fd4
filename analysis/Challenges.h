#pragma once

#include <QByteArrayView> // for QByteArrayView
#include <QString>        // for QString
#include <QStringView>    // for QStringView
#include <QtGlobal>       // for qint64

#include <optional>
#include <span>
#include <vector>

struct FindStatistics;

// A cache as the challenges look at it: the fields by which it would fill a cell. A field the cache lacks
// is -1, 0 or a null text, and such a cache fills no cell that needs it.
struct ChallengeCache
{
    int difficulty = -1; // the rating index 0 to 8 for 1, 1.5, ... 5
    int terrain = -1;
    qint32 hidden = 0; // Julian day, 0 unknown
    QString type;
    QString name;
};

struct ChallengeCell
{
    QString key;
    qint64 count = 0;
};

// One challenge: its id in the JSON, its German caption, how its cells are counted from a run's figures
// and which cell a cache would fill (-1 for none; no function for a challenge of find dates, which no cache
// fills by itself).
struct Challenge
{
    const char *id;
    const char16_t *caption;
    std::vector<ChallengeCell> (*cells)(const FindStatistics &stats);
    qsizetype (*cellOf)(const ChallengeCache &cache, const std::vector<ChallengeCell> &cells);
    // Whether its cells come from the finds' caches, which a run without them does not have.
    bool needsCaches;
};

// Every challenge, in the order the reports give them.
std::span<const Challenge> challengeTable();

// A challenge's state: `rounds` full rounds done (the least count of any cell), `done` of its cells beyond
// that in the round being worked on, and `missing`, by index in `cells`, those the next round still needs.
struct ChallengeProgress
{
    const Challenge *challenge = nullptr;
    std::vector<ChallengeCell> cells;
    qint64 rounds = 0;
    qsizetype done = 0;
    std::vector<qsizetype> missing;
};

// The challenges of a run; those that need the caches only when `stats` has their figures.
std::vector<ChallengeProgress> computeChallenges(const FindStatistics &stats);
// The one challenge of that id, or none when the run lacks its figures.
std::optional<ChallengeProgress> computeChallenge(const FindStatistics &stats, const char *id);

// The letter a name begins with after its leading blanks, 0 to 25 for A to Z: case ignored, a letter with a
// diacritic as its base letter (Ä as A, Ø as O); -1 when it begins with anything else.
int nameInitial(QStringView name);
// The same from a name's bytes as a file has them, where they settle it: its first byte after blanks ASCII
// but no "&" (a character reference); else kDecodeName, and the decoded name decides.
inline constexpr int kDecodeName = -2;
int nameInitialOfBytes(QByteArrayView name);
