#pragma once

#include "ReportPieces.h"
#include "RunSummary.h"

#include <QByteArray> // for QByteArray

struct FindStatistics;

// The German report page for one run: self-contained HTML (inline CSS and SVG, no scripts, nothing fetched),
// well-formed as XML, in UTF-8. Texts from the file appear escaped; of the file's path only its name, so that
// a page passed on does not tell where its author keeps files.
ReportPieces htmlPage(const RunSummary &run, const FindStatistics &stats);
// The same page in one array.
QByteArray htmlReport(const RunSummary &run, const FindStatistics &stats);
