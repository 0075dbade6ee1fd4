#pragma once

#include <QString> // for QString

struct FindStatistics;
struct RunSummary;

// The report page's sections on the finds' dates; each says so when no find has a valid date, but the
// calendar days, whose grid then stands empty.

// The distribution's chart from the run's distribution pane, and the days it leaves out.
QString distributionSection(const RunSummary &run, const FindStatistics &stats);
QString yearSection(const FindStatistics &stats);
QString weekdaySection(const FindStatistics &stats);
// A table of years and months, shaded; years without a find are left out.
QString monthSection(const FindStatistics &stats);
// A calendar of each of the most recent years with finds, a square per day.
QString calendarSection(const FindStatistics &stats);
// Each day of the year shaded by in how many years it had a find.
QString calendarDaySection(const FindStatistics &stats);
// Every milestone with its date, and its cache where the run read the caches.
QString milestoneSection(const FindStatistics &stats);
