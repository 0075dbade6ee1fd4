#pragma once

#include <QByteArray> // for QByteArray

class QString;
class ReportView;

// One run's report as the CLI writes it: readable German text, or one line of JSON. `error` is the message
// of the error that ended the run, or a null text when it completed.
QByteArray TextReport(const QString &file, const ReportView &view, const QString &error);
QByteArray JsonReport(const QString &file, const ReportView &view, const QString &error);
