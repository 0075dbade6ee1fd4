/*
 * Drives one analysis as a fixed sequence of steps that pass their results on through the shared
 * state. Old results are cleared first, then the file is loaded, the finder determined, the find
 * logs scanned, the days tallied and the distribution built. After each stage the view is given
 * what that stage left in the state.
 */
#include "AnalysisRun.h"

#include "DayTally.h"
#include "Distribution.h"
#include "Global_Unit.h"
#include "RunView.h"
#include "Scan.h"
#include "platform/Conversions.h"
#include "platform/RunError.h"

#include <new>

using Label = RunView::Label;
using Pane = RunView::Pane;

void ResetLabels(RunView &view)
{
    view.setLabel(Label::lblAnzZeilen, QStringLiteral("0"));
    view.setLabel(Label::lblPQ, QString());
    view.setLabel(Label::lblFinder, QString());
    view.setLabel(Label::lblAnz, QString());
    view.setLabel(Label::lblTage, QString());
}

void analysisRun(SharedState &state, RunView &view, const QString &path)
{
    // Only exhausted memory is translated below; a RunError from any step passes through
    // unchanged.
    try {
        state.facts = RunFacts();
        // Dropped before loading, so the previous run's caches do not take up memory beside the
        // new file.
        state.caches.reset();
        ResetLabels(view);
        // The whole list is appended to RichEdit1 later, so entries left from an earlier run would
        // show again.
        state.DateList->Clear();
        view.clearPane(Pane::RichEdit1);
        view.clearPane(Pane::RichEdit2);
        view.clearPane(Pane::RichEdit3);

        loadFindFile(state, path);
        view.setLabel(Label::lblAnzZeilen, IntToStr(state.LineCount));
        view.setLabel(Label::lblPQ, queryName(state));
        findFinder(state);
        view.setLabel(Label::lblFinder, finderLabelText(state));
        view.processMessages(RunView::MessagePoint::AfterFinder);

        const qint32 findCount = scanFindLogs(state, view);
        view.appendLines(Pane::RichEdit1, *state.DateList);
        view.setLabel(Label::lblAnz, IntToStr(findCount));
        view.processMessages(RunView::MessagePoint::AfterFindCount);

        tallyPerDay(state);
        // Must follow tallyPerDay, as it reads the day lists.
        noteDays(state.facts, *state.LineList, *state.DayCountList);
        view.appendLines(Pane::RichEdit2, *state.LineList);
        buildDistribution(state, view);
    } catch (const std::bad_alloc &) {
        // Qt's containers and ours report exhausted memory this way; the run ends like any other failure.
        // The file's lines go first, so that the window and the CLI have memory to report it with.
        state.fileLines = ExportLines();
        state.caches.reset();
        throw RunError::outOfMemory();
    }
}
