#pragma once

#include "Statistics.h"

#include <QDate>   // for QDate
#include <QString> // for QString

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CacheLines;

// A found cache as the figures name it; a code or name the export lacks is a null text.
struct CacheRef
{
    QString code;
    QString name;
};

struct CacheExtreme
{
    CacheRef cache;
    double lat = 0;
    double lon = 0;
};

// Finds under a text as the export writes it; the unknown ones under the empty text.
using TextCounts = std::vector<std::pair<QString, qint64>>;

// Figures over the caches of a run's counted finds.
struct CacheStatistics
{
    // The difficulty and terrain 1, 1.5, ... 5, as indices 0 to 8.
    static constexpr int kRatings = 9;
    // Geocaching began in May 2000: hidden months count from there, as year * 12 + month - 1.
    static constexpr int kFirstHiddenMonth = 2000 * 12 + 4;

    std::array<std::array<qint64, kRatings>, kRatings> difficultyTerrain{}; // [difficulty][terrain]
    int difficultyTerrainFound = 0;
    qint64 unknownDifficultyTerrain = 0;
    TextCounts cacheTypes; // each by finds, descending, then by text
    TextCounts containers;
    TextCounts countries;
    // Finds under a country and a state, the country by its index in `countries`: one flat list, as a list
    // may hold a country and state of their own per cache. By country, as countries, then by finds
    // descending, then by state.
    struct StateCount
    {
        qint32 country;
        QString state;
        qint64 finds;
    };
    std::vector<StateCount> states;
    std::vector<qint64> hiddenMonths; // from kFirstHiddenMonth on
    int hiddenMonthsFound = 0;
    qint64 unknownHidden = 0;
    std::vector<CacheRef> milestones; // the cache of each of FindStatistics::milestones
    std::optional<std::pair<CacheRef, QDate>> oldestCache;
    qint64 archivedFinds = 0;
    TextCounts owners; // the ten with the most finds
    // Finds by the letter their cache's name begins with, A to Z (as nameInitial() reads it).
    std::array<qint64, 26> nameInitials{};
    std::optional<CacheExtreme> northernmost, southernmost, easternmost, westernmost;
    // The lines the figures come from, for the page's maps, which alone need each find's position.
    std::shared_ptr<const CacheLines> lines;
};

// The text of a rating index: "1", "1.5", ... "5".
QString ratingText(int index);

// The figures over the caches of a run's counted finds; `finds` are the date figures of the same run.
CacheStatistics computeCacheStatistics(const CacheLines &caches, const FindStatistics &finds);

// `stats` with the figures over `caches`, of the run whose dates gave them; unchanged without them.
FindStatistics withCacheStatistics(FindStatistics stats, const std::shared_ptr<const CacheLines> &caches);
