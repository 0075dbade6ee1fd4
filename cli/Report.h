#pragma once

#include <QByteArray>  // for QByteArray
#include <QStringList> // for QStringList

class ReportView;
struct FindStatistics;
struct RunSuggestions;
struct RunSummary;
struct SharedState;

// The two texts the finder label joins with " - ", which the label alone cannot give back when a name holds
// " - ".
struct FinderParts
{
    QString id;
    QString name;
};

// The finder a run's label shows: the state's, or two empty texts when the run ended before it set the label.
FinderParts finderParts(const SharedState &state, const ReportView &view);

// What the JSON's "formatVersion" says; raised whenever a key changes its meaning.
inline constexpr int kJsonFormatVersion = 1;

// One run's report as the CLI writes it: readable German text, or one line of JSON. `error` is the message
// of the error that ended the run, or a null text when it completed; `warnings` are the run's, also those
// known when it ended early.
QByteArray textReport(const QString &file, const ReportView &view, const QString &error,
                      const QStringList &warnings = {});
// `stats` is null for a run that ended with an error; `suggestions` null where none were asked for (the
// report then has no "best" and "suggestions").
QByteArray jsonReport(const QString &file, const ReportView &view, const FinderParts &finder,
                      const QString &error, const FindStatistics *stats, const QStringList &warnings = {},
                      const RunSuggestions *suggestions = nullptr);

// What the report page shows of a run, taken from the labels and panes it filled.
RunSummary summaryOf(const QString &file, const ReportView &view, const FinderParts &finder,
                     const QStringList &warnings);
