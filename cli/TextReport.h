#pragma once

#include "report/ReportPieces.h"

#include <QStringList> // for QStringList

class ReportView;

// One run's report as the CLI writes it by default: readable German text. `error` is the message of the
// error that ended the run, or a null text when it completed; `warnings` are the run's, also those known
// when it ended early.
ReportPieces textReport(const QString &file, const ReportView &view, const QString &error,
                        const QStringList &warnings = {});
