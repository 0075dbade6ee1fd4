/*
 * Gathers what a run left in the view's labels and distribution pane into one value, with the
 * finder's parts passed in and the warnings worked out from the facts.
 */
#include "RunSummary.h"

#include "analysis/Global_Unit.h"
#include "analysis/ReportView.h"

using Label = RunView::Label;
using Pane = RunView::Pane;

FinderParts finderParts(const SharedState &state, const ReportView &view)
{
    if (view.label(Label::lblFinder).isEmpty())
        return {};
    return {state.FinderId, state.FinderName};
}

RunSummary summaryOf(const QString &file, const ReportView &view, const FinderParts &finder,
                     const RunFacts &facts)
{
    // Filled by position: the order must follow the struct's fields, as swapped strings would
    // still compile. `suggestions` is left out and stays null.
    return RunSummary{file,
                      view.label(Label::lblAnzZeilen),
                      view.label(Label::lblPQ),
                      view.label(Label::lblFinder),
                      view.label(Label::lblAnz),
                      view.label(Label::lblTage),
                      view.pane(Pane::RichEdit3),
                      finder.id,
                      finder.name,
                      runWarnings(facts),
                      facts.bigDays};
}
