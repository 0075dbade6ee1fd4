#pragma once

#include "report/ReportPieces.h"

#include <QStringList> // for QStringList

#include <memory>

class ReportView;
struct FinderParts;
struct FindStatistics;
struct RunSuggestions;

// What the JSON's "formatVersion" says; raised whenever a key changes its meaning.
inline constexpr int kJsonFormatVersion = 1;

// One run's report as the CLI's --json writes it: one line of JSON. `error` is the message of the error that
// ended the run, or a null text when it completed; `stats` is null for a run that ended with an error, and
// kept by the report, whose statistics are made only as it is written; `warnings` are the run's, also those
// known when it ended early. `suggestions` is null where none were asked for; the report then has no "best"
// and no "suggestions".
ReportPieces jsonReport(const QString &file, const ReportView &view, const FinderParts &finder,
                        const QString &error, std::shared_ptr<const FindStatistics> stats,
                        const QStringList &warnings = {}, const RunSuggestions *suggestions = nullptr);
