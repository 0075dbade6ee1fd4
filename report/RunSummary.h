#pragma once

#include "analysis/RunWarnings.h"

#include <QString>     // for QString
#include <QStringList> // for QStringList

#include <memory>
#include <vector>

class ReportView;
struct RunSuggestions;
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

// What a completed run showed, as the window's labels and its distribution pane hold it, with the two parts
// of the finder label and the run's warnings: what the report page tells of a run besides its figures.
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
    // The days the distribution leaves out: the list the warning names them from.
    std::vector<RunFacts::BigDay> bigDays;
    // The caches suggested for the challenges, where listings were loaded.
    std::shared_ptr<const RunSuggestions> suggestions = {};
};

// A run's summary, taken from the labels and panes it filled and from what it noticed.
RunSummary summaryOf(const QString &file, const ReportView &view, const FinderParts &finder,
                     const RunFacts &facts);
