#pragma once

#include <QByteArray>  // for QByteArray
#include <QStringList> // for QStringList

class ReportView;
struct FindStatistics;
struct RunSummary;

// One run's report as the CLI writes it: readable German text, or one line of JSON. `error` is the message
// of the error that ended the run, or a null text when it completed; `warnings` are the run's, also those
// known when it ended early.
QByteArray textReport(const QString &file, const ReportView &view, const QString &error,
                      const QStringList &warnings = {});
// `stats` is null for a run that ended with an error.
QByteArray jsonReport(const QString &file, const ReportView &view, const QString &error,
                      const FindStatistics *stats, const QStringList &warnings = {});

// What the report page shows of a run, taken from the labels and panes it filled.
RunSummary summaryOf(const QString &file, const ReportView &view);
