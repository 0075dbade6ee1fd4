#pragma once

#include <QString> // for QString

struct FindStatistics;

// The report page's sections on the finds' caches and the challenges, in the page's style; texts from the
// file go through `escape`. Empty when the run has no cache figures.
QString cacheSections(const FindStatistics &stats, QString (*escape)(const QString &));

// A milestone's cache as the page's list of milestones names it after the date, escaped; empty without it.
QString milestoneCacheText(const FindStatistics &stats, size_t milestone, QString (*escape)(const QString &));
