/*
 * Condenses the run's date list into a line and a count per day, and moves the caches into the
 * shared state.
 */
#include "DayTally.h"

#include "Global_Unit.h"
#include "platform/Conversions.h"

#include <QStringBuilder> // for operator%

void tallyPerDay(SharedState &state)
{
    const TStringList &dates = *state.DateList;
    state.DayCountList->Clear();
    state.LineList->Clear();
    // Must come before fileLines is replaced below.
    state.caches = std::make_shared<const CacheLines>(state.fileLines.takeCaches());
    state.fileLines = ExportLines();

    const qsizetype n = dates.Count();
    qint64 run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        ++run;
        const QString &current = dates.Strings(i);
        // Only neighbouring equal dates join, so equal ones must lie together: A, A, B gives 2 and
        // 1.
        if (i + 1 == n || dates.Strings(i + 1) != current) {
            const QString count = IntToStr(run);
            state.LineList->Add(QString(current % u'\t' % count));
            state.DayCountList->Add(count);
            run = 0;
        }
    }
}
