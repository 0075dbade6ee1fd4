#pragma once

#include "RunView.h"

#include <QString>     // for QString
#include <QStringList> // for QStringList

#include <array>

struct SharedState;

// The window's labels and panes kept as texts: what a run shows, for a program without a window.
class ReportView : public RunView
{
public:
    void setLabel(Label label, const QString &text) override;
    void clearPane(Pane pane) override;
    void appendLines(Pane pane, const TStringList &lines) override;
    void appendLine(Pane pane, const QString &line) override;
    qsizetype paneLineCount(Pane pane) const override;
    void processMessages(MessagePoint) override {}

    const QString &label(Label label) const { return m_labels[size_t(label)]; }
    const QStringList &pane(Pane pane) const { return m_panes[size_t(pane)]; }

private:
    std::array<QString, 5> m_labels;
    std::array<QStringList, 3> m_panes;
};

// A run shown in another view and kept as texts at the same time: the window's record of what it showed,
// which its report is made of as the CLI's is of its ReportView.
class RecordingView : public ReportView
{
public:
    explicit RecordingView(RunView &shown) : m_shown(shown) {}

    void setLabel(Label label, const QString &text) override;
    void clearPane(Pane pane) override;
    void appendLines(Pane pane, const TStringList &lines) override;
    void appendLine(Pane pane, const QString &line) override;
    // The shown pane's count, which the run shows.
    qsizetype paneLineCount(Pane pane) const override { return m_shown.paneLineCount(pane); }
    void processMessages(MessagePoint point) override { m_shown.processMessages(point); }

private:
    RunView &m_shown;
};

// One analysis run over the file at `path`, shown in `view`. Returns the message of the error that ended the
// run, or a null text when it completed.
QString reportRun(SharedState &state, ReportView &view, const QString &path);
