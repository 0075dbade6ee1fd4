#pragma once

#include <QByteArray>  // for QByteArray
#include <QString>     // for QString
#include <QStringList> // for QStringList

struct FindStatistics;

// What a completed run showed, as the window's labels and its distribution pane hold it, with the two parts
// of the finder label and the run's warnings.
struct RunSummary
{
    QString file;
    QString lineCount;
    QString queryName;
    QString finder;
    QString findCount;
    QString distributionRows;
    QStringList distribution; // lines of finds per day, TAB, number of days
    QString finderId;
    QString finderName;
    QStringList warnings;
};

// The German report page for one run: self-contained HTML (inline CSS and SVG, no scripts, nothing fetched),
// well-formed as XML, in UTF-8. Texts from the file appear escaped; of the file's path only its name, so that
// a page passed on does not tell where its author keeps files.
QByteArray htmlReport(const RunSummary &run, const FindStatistics &stats);
