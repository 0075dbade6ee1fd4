#pragma once

#include <QByteArray>  // for QByteArray
#include <QString>     // for QString
#include <QStringList> // for QStringList

#include <vector>

class TStringList;
class ExportLines;

// What a run notices beside its results, for the warnings that say when a result cannot be what the user
// thinks. The run fills it as it goes, so that a run that ends early leaves what was known by then; the
// results themselves are untouched by it.
struct RunFacts
{
    // The first bytes of the text the run read (of an archive's member, for an archive).
    QByteArray firstBytes;
    bool loaded = false;
    // A regular file whose size changed while it was read.
    bool changedWhileRead = false;
    // Lines from position 10 on holding a log start, and how many of them end with the start tag.
    qsizetype logStarts = 0;
    qsizetype ownLineLogStarts = 0;
    // Log starts that did not count, with their date and type in other lines of the log (ExportLines).
    qsizetype misplacedLogs = 0;

    // Counted logs by the finder line three lines after their start; logs without one are left out.
    struct Finder
    {
        QString id;
        QString name;
        qsizetype finds = 0;
    };
    std::vector<Finder> finders;

    // Days of 2000 finds or more, which the distribution leaves out: their date text and count, in the order
    // of the per-day list. The one list of them, which the warning and the page's distribution name.
    struct BigDay
    {
        QString date;
        qint64 finds = 0;
    };
    std::vector<BigDay> bigDays;
};

// The facts of the load.
void noteLoad(RunFacts &facts, const ExportLines &lines);
// The end of the log scan: `findsByFinderLine` holds the counted logs by their finder line's number.
void noteScan(RunFacts &facts, const ExportLines &lines, const std::vector<qsizetype> &findsByFinderLine);
// The per-day lines and counts of the tally.
void noteDays(RunFacts &facts, const TStringList &dayLines, const TStringList &dayCounts);

// The days the distribution leaves out, as the warning and the page name them: "2024-05-01 mit 2500
// Funden, ... und 2 weitere" (a date text of the file escaped).
QString bigDaysText(const std::vector<RunFacts::BigDay> &days);

// The warnings, in German, in the order the README lists them; empty when nothing is amiss.
QStringList runWarnings(const RunFacts &facts);
