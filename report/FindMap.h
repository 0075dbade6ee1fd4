#pragma once

#include <QString> // for QString

#include <functional>
#include <utility>
#include <vector>

struct CacheStatistics;
class TextCounts;

// A find as the maps place it: its cache's position in degrees, and the cache, by which the map names it.
struct MapFind
{
    double lat;
    double lon;
    qint32 cache;
};

// The page's maps, inline SVG in the page's style.

// The world with each country shaded by its finds on a fixed scale; `countries` are the finds per country
// as the export names it. Names that match no country are listed under it.
QString worldMap(const TextCounts &countries);

// "Where the finds are": one map per cluster of finds far apart from the others, at most four, largest first,
// each with its borders, the finds as dots (as a density grid from 2,000 finds on), its northern-,
// southern-, eastern- and westernmost find named by `name` of its cache, and a scale bar. `country` gives a
// find's country code (empty when unknown), for the map's description. Finds without a valid position are
// left off and counted in a note.
QString findMaps(const std::vector<MapFind> &finds, const std::function<QString(qint32)> &name,
                 const std::function<QString(qint32)> &country);

// Both, as the page's section of maps.
QString mapSection(const CacheStatistics &caches);
