#include "Report.h"
#include "ReportView.h"
#include "analysis/Global_Unit.h"
#include "analysis/Statistics.h"
#include "report/HtmlReport.h"

#include <QCoreApplication> // for QCoreApplication
#include <QStringList>      // for QStringList

#include <cstdio>

namespace {

const char kUsage[] =
    "Aufruf: fundtage-cli [--json] [--stats] [--html BERICHT.html] DATEI...\n"
    "Wertet GPX-Exporte mit Logeinträgen aus, wie es das Fenster von Fundtage tut:\n"
    "Zeilen, Pocket Query, Finder, Funde mit ihren Daten, Funde pro Tag und deren Verteilung.\n"
    "Mehrere Dateien werden nacheinander ausgewertet wie nacheinander im Fenster geöffnet.\n"
    "\n"
    "  --json   je Datei ein JSON-Objekt auf einer Zeile, mit der Statistik\n"
    "  --stats  je Datei die Statistik nach dem Bericht\n"
    "  --html BERICHT.html\n"
    "           die Auswertung der letzten Datei als HTML-Seite mit Diagrammen schreiben\n"
    "  --help   diese Hilfe zeigen\n"
    "\n"
    "Rückgabewert: 0 alles ausgewertet, 1 eine Auswertung brach mit einem Fehler ab,\n"
    "2 falscher Aufruf.\n";

void write(std::FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

int usageError(const QString &problem)
{
    write(stderr, (QStringLiteral("fundtage-cli: ") + problem + u'\n').toUtf8());
    write(stderr, kUsage);
    return 2;
}

// Takes "--html PATH" out of the arguments before the options are read. Returns false when PATH is missing;
// an option in its place counts as missing, so that "--html --json" does not write a report named "--json".
bool takeHtmlOption(QStringList &args, QString &path)
{
    for (qsizetype i = 0; i < args.size() && args[i] != u"--"; ++i) {
        if (args[i] != u"--html")
            continue;
        if (i + 1 >= args.size() || (args[i + 1].startsWith(u'-') && args[i + 1].size() > 1))
            return false;
        path = args[i + 1];
        args.remove(i, 2);
        --i;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    QString htmlPath;
    if (!takeHtmlOption(args, htmlPath))
        return usageError(QStringLiteral("--html ohne Dateinamen"));
    bool json = false;
    bool stats = false;
    QStringList files;
    bool optionsEnded = false;
    for (const QString &arg : args) {
        if (!optionsEnded && arg.startsWith(u'-') && arg.size() > 1) {
            if (arg == u"--json")
                json = true;
            else if (arg == u"--stats")
                stats = true;
            else if (arg == u"--help") {
                write(stdout, kUsage);
                return 0;
            } else if (arg == u"--")
                optionsEnded = true;
            else
                return usageError(QStringLiteral("unbekannte Option „%1“").arg(arg));
        } else {
            files.append(arg);
        }
    }
    if (files.isEmpty())
        return usageError(QStringLiteral("keine Datei angegeben"));

    SharedState &state = globalState();
    state.CreateLists();
    int status = 0;
    QByteArray page;
    for (const QString &file : files) {
        ReportView view;
        const QString error = ReportRun(state, view, file);
        if (!error.isNull()) {
            write(stderr, (QStringLiteral("fundtage-cli: ") + error + u'\n').toUtf8());
            status = 1;
        }
        const bool last = &file == &files.last();
        std::optional<FindStatistics> figures;
        if (error.isNull() && (json || stats || (last && !htmlPath.isNull())))
            figures = ComputeStatistics(*state.DateList);
        if (json) {
            write(stdout, JsonReport(file, view, error, figures ? &*figures : nullptr));
        } else {
            write(stdout, TextReport(file, view, error));
            if (stats && figures)
                write(stdout, '\n' + StatisticsText(*figures));
            if (!last)
                write(stdout, "\n");
        }
        // A failed last run writes no report.
        if (last && !htmlPath.isNull() && figures)
            page = HtmlReport(SummaryOf(file, view), *figures);
    }
    if (!page.isNull()) {
        const QString error = WriteReportFile(htmlPath, page);
        if (!error.isNull()) {
            write(stderr, (QStringLiteral("fundtage-cli: ") + error + u'\n').toUtf8());
            status = 1;
        }
    }
    state.ReleaseLists();
    return status;
}
