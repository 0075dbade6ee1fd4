#include "Report.h"
#include "ReportView.h"
#include "analysis/Global_Unit.h"

#include <QCoreApplication> // for QCoreApplication
#include <QStringList>      // for QStringList

#include <cstdio>

namespace {

const char kUsage[] =
    "Aufruf: fundtage-cli [--json] DATEI...\n"
    "Wertet GPX-Exporte mit Logeinträgen aus, wie es das Fenster von Fundtage tut:\n"
    "Zeilen, Pocket Query, Finder, Funde mit ihren Daten, Funde pro Tag und deren Verteilung.\n"
    "Mehrere Dateien werden nacheinander ausgewertet wie nacheinander im Fenster geöffnet.\n"
    "\n"
    "  --json   je Datei ein JSON-Objekt auf einer Zeile\n"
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    bool json = false;
    QStringList files;
    bool optionsEnded = false;
    for (const QString &arg : args) {
        if (!optionsEnded && arg.startsWith(u'-') && arg.size() > 1) {
            if (arg == u"--json")
                json = true;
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
    for (const QString &file : files) {
        ReportView view;
        const QString error = ReportRun(state, view, file);
        if (!error.isNull()) {
            write(stderr, (QStringLiteral("fundtage-cli: ") + error + u'\n').toUtf8());
            status = 1;
        }
        write(stdout, json ? JsonReport(file, view, error) : TextReport(file, view, error));
        if (!json && &file != &files.last())
            write(stdout, "\n");
    }
    state.ReleaseLists();
    return status;
}
