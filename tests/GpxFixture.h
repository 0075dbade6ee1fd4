#pragma once

#include "TestSupport.h"
#include "analysis/Global_Unit.h"
#include "analysis/ReportView.h"

#include <QStringList> // for QStringList

#include <gtest/gtest.h>

// Lines shaped like a finds export, as small as a case needs.
namespace gpx {

// Ten lines, positions 0 to 9; the query name stands on the third.
inline QStringList header(const QString &nameLine = QStringLiteral("  <name>Meine Funde</name>"))
{
    QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"),
                      QStringLiteral("<gpx version=\"1.0\" creator=\"Groundspeak Pocket Query\">"), nameLine};
    while (lines.size() < 10)
        lines.append(QStringLiteral("  <desc>Kopf</desc>"));
    return lines;
}

inline QString dateLine(const QString &date)
{
    return QStringLiteral("      <groundspeak:date>%1</groundspeak:date>").arg(date);
}

inline QString typeLine(const QString &type)
{
    return QStringLiteral("      <groundspeak:type>%1</groundspeak:type>").arg(type);
}

inline QString finderLine(const QString &id, const QString &name)
{
    return QStringLiteral("      <groundspeak:finder id=\"%1\">%2</groundspeak:finder>").arg(id, name);
}

// A whole log: start, date, type, finder, text, end.
inline QStringList log(const QString &date, const QString &type = QStringLiteral("Found it"))
{
    return {QStringLiteral("    <groundspeak:log id=\"1\">"),
            dateLine(date),
            typeLine(type),
            finderLine(QStringLiteral("4711"), QStringLiteral("Hans")),
            QStringLiteral("      <groundspeak:text encoded=\"False\">TFTC</groundspeak:text>"),
            QStringLiteral("    </groundspeak:log>")};
}

inline QByteArray bytes(const QStringList &lines)
{
    return lines.join(u'\n').toUtf8();
}

} // namespace gpx

// One state across runs, as one window keeps it; each run reports what the window would show.
//
// Each run is made a second time by a state that leaves the caches unread, as the CLI's text report does:
// what a run shows must not depend on them. Once a run has a hook of its own (a cancel, a source), which a
// second run would not meet alike, the rest are made once.
struct RunFixture
{
    SharedState state;
    ReportView view;
    QString path;  // of the last run's file
    QString error; // of the last run; null when it completed

    RunFixture()
    {
        state.createLists();
        lists.createLists();
        lists.readCaches = false;
    }

    void run(const QByteArray &content)
    {
        const TempFile file(content);
        runPath(file.path());
    }

    void runPath(const QString &file)
    {
        path = file;
        view = ReportView();
        error = reportRun(state, view, path);
        mirrored = mirrored && !state.loadCancelled && !state.loadSource;
        if (mirrored)
            expectTheSameWithoutCaches();
    }

    const QString &label(RunView::Label l) const { return view.label(l); }
    const QStringList &pane(RunView::Pane p) const { return view.pane(p); }

private:
    void expectTheSameWithoutCaches()
    {
        ReportView listsView;
        EXPECT_EQ(reportRun(lists, listsView, path), error) << "without the caches";
        for (const auto l : {RunView::Label::lblAnzZeilen, RunView::Label::lblPQ, RunView::Label::lblFinder,
                             RunView::Label::lblAnz, RunView::Label::lblTage})
            EXPECT_EQ(listsView.label(l), view.label(l)) << "label " << int(l) << " without the caches";
        for (const auto p : {RunView::Pane::RichEdit1, RunView::Pane::RichEdit2, RunView::Pane::RichEdit3})
            EXPECT_EQ(listsView.pane(p), view.pane(p)) << "pane " << int(p) << " without the caches";
        EXPECT_EQ(runWarnings(lists.facts), runWarnings(state.facts)) << "warnings without the caches";
    }

    SharedState lists;
    bool mirrored = true;
};
