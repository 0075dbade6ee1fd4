#pragma once

#include <QString> // for QString

struct FindStatistics;
struct RunSummary;

// The report page's head and its sections on the run itself: what the window's labels said, the run's
// warnings and the date figures as a table.

// The page's heading: the finder's name, with the id beside it, as the id alone tells a reader nothing.
QString heading(const RunSummary &run);
// The run's warnings; empty without any.
QString warningsSection(const RunSummary &run);
// The file's name, the labels' counts and every date figure with a caption.
QString factsSection(const RunSummary &run, const FindStatistics &stats);
