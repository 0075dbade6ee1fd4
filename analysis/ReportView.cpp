#include "ReportView.h"

#include "AnalysisRun.h"
#include "platform/FailureMessage.h"
#include "platform/TStringList.h"

void ReportView::setLabel(Label label, const QString &text)
{
    m_labels[size_t(label)] = text;
}

void ReportView::clearPane(Pane pane)
{
    m_panes[size_t(pane)].clear();
}

void ReportView::appendLines(Pane pane, const TStringList &lines)
{
    QStringList &target = m_panes[size_t(pane)];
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

QString reportRun(SharedState &state, ReportView &view, const QString &path)
{
    try {
        analysisRun(state, view, path);
    } catch (...) {
        return failureMessage();
    }
    return QString();
}
