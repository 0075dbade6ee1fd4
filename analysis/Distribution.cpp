#include "Distribution.h"

#include "Global_Unit.h"
#include "RunView.h"
#include "platform/Conversions.h"

#include <vector>

void buildDistribution(SharedState &state, RunView &view)
{
    state.CountTableUsed = 0;
    state.CountTable.resize(1);
    state.CountTableCapacity = 1;

    // Every entry is converted once, before any row is written, and in list order: a text that is no number
    // then fails on the same entry, with the table in the same state, as counting pass by pass would.
    const TStringList &dayCounts = *state.DayCountList;
    std::vector<qint32> days(kMaxFindsPerDay + 1, 0);
    for (qsizetype i = 0; i < dayCounts.Count(); ++i) {
        const qint32 finds = StrToInt(dayCounts.Strings(i));
        if (finds >= 1 && finds <= kMaxFindsPerDay)
            ++days[size_t(finds)];
    }

    for (qint32 finds = 1; finds <= kMaxFindsPerDay; ++finds) {
        state.CountTable[size_t(state.CountTableUsed)] = {finds, days[size_t(finds)]};
        ++state.CountTableUsed;
        if (state.CountTableCapacity == state.CountTableUsed) {
            state.CountTableCapacity *= 2;
            state.CountTable.resize(size_t(state.CountTableCapacity), {0, 0});
        }
    }

    for (const auto &row : state.CountTable) {
        if (row[1] > 0)
            view.appendLine(RunView::Pane::RichEdit3, IntToStr(row[0]) + u'\t' + IntToStr(row[1]));
    }
    view.setLabel(RunView::Label::lblTage, IntToStr(view.paneLineCount(RunView::Pane::RichEdit3)));
}
