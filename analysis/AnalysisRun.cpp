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
    view.SetLabel(Label::lblAnzZeilen, QStringLiteral("0"));
    view.SetLabel(Label::lblPQ, QString());
    view.SetLabel(Label::lblFinder, QString());
    view.SetLabel(Label::lblAnz, QString());
    view.SetLabel(Label::lblTage, QString());
}

void analysisRun(SharedState &state, RunView &view, const QString &path)
{
    try {
        state.facts = RunFacts();
        ResetLabels(view);
        state.DateList->Clear();
        view.ClearPane(Pane::RichEdit1);
        view.ClearPane(Pane::RichEdit2);
        view.ClearPane(Pane::RichEdit3);

        LoadFindFile(state, path);
        view.SetLabel(Label::lblAnzZeilen, IntToStr(state.LineCount));
        view.SetLabel(Label::lblPQ, QueryName(state));
        FindFinder(state);
        view.SetLabel(Label::lblFinder, FinderLabelText(state));
        view.ProcessMessages(RunView::MessagePoint::AfterFinder);

        const qint32 findCount = ScanFindLogs(state, view);
        view.AppendLines(Pane::RichEdit1, *state.DateList);
        view.SetLabel(Label::lblAnz, IntToStr(findCount));
        view.ProcessMessages(RunView::MessagePoint::AfterFindCount);

        tallyPerDay(state);
        NoteDays(state.facts, *state.LineList, *state.DayCountList);
        view.AppendLines(Pane::RichEdit2, *state.LineList);
        buildDistribution(state, view);
    } catch (const std::bad_alloc &) {
        // Qt's containers and ours report exhausted memory this way; the run ends like any other failure.
        // The file's lines go first, so that the window and the CLI have memory to report it with.
        state.fileLines = TextFile();
        throw RunError::outOfMemory();
    }
}
