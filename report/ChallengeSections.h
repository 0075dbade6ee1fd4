#pragma once

#include <QString> // for QString

struct FindStatistics;
struct RunSummary;

// The page's "Herausforderungen": the best candidates of the run's suggestions, then every challenge of the
// table with its rounds, a bar for the round being worked on, its missing cells (the first ones shown, all of
// them behind a <details>) and the caches suggested for them, then the streaks.
QString challengeSection(const RunSummary &run, const FindStatistics &stats);

// A cache's code as a link to its listing, opened in a new tab; the code alone, escaped, when it has none.
QString cacheLink(const QString &code);

// What marks a cell of the grids the page draws that the next round of a challenge still needs, of
// `rounds` rounds done: a class and the end of its title.
QString missClass();
QString missTitle(qint64 rounds);
// The note below such a grid that says what the mark means.
QString missNote();
