#pragma once

#include <QString> // for QString

class ReportPieces;
struct FindStatistics;
struct RunSummary;

// The report page's head and its sections on the run itself: what the window's labels said, the run's
// warnings and the date figures as a table.

// The page's heading: the finder's name, with the id beside it, as the id alone tells a reader nothing; the
// query's name under it. Written at the end of `html`, but for the query name: `html` so far goes to `page`,
// and the name after it as a text written from the run's own when the page is, so that a long query name
// is not copied once more.
void appendHeading(QString &html, ReportPieces &page, const RunSummary &run);
// The run's warnings; empty without any.
QString warningsSection(const RunSummary &run);
// What a reader looks for first: finds, find days, the best day, the streaks and the challenges' progress.
QString glanceSection(const FindStatistics &stats);
// The labels' counts and every figure with a caption, then the file's line count and name.
QString factsSection(const RunSummary &run, const FindStatistics &stats);
