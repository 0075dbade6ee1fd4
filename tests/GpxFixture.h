#pragma once

#include "TestSupport.h"
#include "analysis/Global_Unit.h"
#include "analysis/ReportView.h"

#include <QStringList> // for QStringList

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
struct RunFixture
{
    SharedState state;
    ReportView view;
    QString path;  // of the last run's file
    QString error; // of the last run; null when it completed

    RunFixture() { state.createLists(); }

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
    }

    const QString &label(RunView::Label l) const { return view.label(l); }
    const QStringList &pane(RunView::Pane p) const { return view.pane(p); }
};
