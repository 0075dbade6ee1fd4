/*
 * Keeps what a run shows as plain texts, one per label and one list per pane. RecordingView fills
 * the same texts through its base class and passes each call on to the view it wraps. reportRun
 * drives a run against either of them and turns an exception into a message, while the texts set
 * before it stay.
 */
#include "ReportView.h"

#include "AnalysisRun.h"
#include "platform/FailureMessage.h"
#include "platform/TStringList.h"

void ReportView::setLabel(Label label, const QString &text)
{
    // The enum value is the index, so the array must be as long as the enum.
    m_labels[size_t(label)] = text;
}

void ReportView::clearPane(Pane pane)
{
    m_panes[size_t(pane)].clear();
}

void ReportView::appendLines(Pane pane, const TStringList &lines)
{
    QStringList &target = m_panes[size_t(pane)];
    // An empty pane shares the list's entries: a line per find is not held twice.
    if (target.isEmpty()) {
        // A later append detaches the pane's copy, so the source list stays as it was.
        target = lines.Entries();
        return;
    }
    const qsizetype n = lines.Count();
    target.reserve(target.size() + n);
    for (qsizetype i = 0; i < n; ++i)
        target.append(lines.Strings(i));
}

void ReportView::appendLine(Pane pane, const QString &line)
{
    m_panes[size_t(pane)].append(line);
}

qsizetype ReportView::paneLineCount(Pane pane) const
{
    return m_panes[size_t(pane)].size();
}

void RecordingView::setLabel(Label label, const QString &text)
{
    ReportView::setLabel(label, text);
    m_shown.setLabel(label, text);
}

void RecordingView::clearPane(Pane pane)
{
    ReportView::clearPane(pane);
    m_shown.clearPane(pane);
}

void RecordingView::appendLines(Pane pane, const TStringList &lines)
{
    ReportView::appendLines(pane, lines);
    m_shown.appendLines(pane, lines);
}

void RecordingView::appendLine(Pane pane, const QString &line)
{
    ReportView::appendLine(pane, line);
    m_shown.appendLine(pane, line);
}

QString reportRun(SharedState &state, ReportView &view, const QString &path)
{
    try {
        analysisRun(state, view, path);
    } catch (...) {
        // Takes no argument, so it has to be called inside the handler, while the exception is
        // still current.
        return failureMessage();
    }
    return QString();
}
