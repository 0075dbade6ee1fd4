#pragma once

#include <QString> // for QString

#include <cstddef>

struct CacheStatistics;
struct FindStatistics;

// The report page's sections on the finds' caches, for a run that read the caches.

// Finds by difficulty and terrain, a shaded table of the 81 ratings, the ones the next round of fizzy needs
// marked.
QString dtSection(const FindStatistics &stats, const CacheStatistics &caches);
QString cacheTypeSection(const CacheStatistics &caches);
QString containerSection(const CacheStatistics &caches);
QString countrySection(const CacheStatistics &caches);
// Finds by the month their cache was hidden, from May 2000 on.
QString hiddenSection(const CacheStatistics &caches);
QString ownerSection(const CacheStatistics &caches);
// The finds farthest north, south, east and west, the oldest cache and the archived caches' finds.
QString extremeSection(const CacheStatistics &caches);

// A milestone's cache as the page's list of milestones names it after the date, escaped; empty without it.
QString milestoneCacheText(const FindStatistics &stats, size_t milestone);
