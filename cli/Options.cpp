#include "Options.h"

#include "Version.h"
#include "platform/FileName.h"

#include <QByteArray> // for QByteArray

namespace {

const char kUsage[] =
    "Aufruf: fundtage-cli [OPTION]... DATEI...\n"
    "Wertet GPX-Exporte mit Logeinträgen aus, wie es das Fenster von Fundtage tut:\n"
    "Zeilen, Pocket Query, Finder, Funde mit ihren Daten, Funde pro Tag und deren Verteilung.\n"
    "Mehrere Dateien werden nacheinander ausgewertet wie nacheinander im Fenster geöffnet:\n"
    "eine Datei ohne Finderzeile zeigt den Finder der Datei davor.\n"
    "DATEI - liest die Standardeingabe.\n"
    "\n"
    "  --json           je Datei ein JSON-Objekt auf einer Zeile\n"
    "  --stats          Fundstatistik als Text nach jedem Bericht\n"
    "  --html DATEI     Bericht der letzten Datei als HTML-Seite mit Diagrammen schreiben\n"
    "  --independent    jede Datei für sich auswerten, ohne etwas aus der Datei davor\n"
    "  --               alles Weitere sind Dateien, auch wenn es mit - beginnt\n"
    "  -h, --help       diese Hilfe zeigen\n"
    "  -V, --version    die Version zeigen\n"
    "\n"
    "Rückgabewert: 0 alles ausgewertet, 1 eine Auswertung brach mit einem Fehler ab\n"
    "oder die Ausgabe oder der Bericht ließ sich nicht schreiben, 2 falscher Aufruf.\n";

// A file's name rather than an option: "-" is standard input.
bool isOperand(const QString &arg)
{
    return arg == u"-" || !arg.startsWith(u'-');
}

Options only(Options::Action action)
{
    Options options;
    options.action = action;
    return options;
}

Options usageError(const QString &problem)
{
    Options options = only(Options::Action::UsageError);
    options.problem = problem;
    return options;
}

} // namespace

Options parseOptions(const QStringList &args)
{
    Options options;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (optionsEnded || isOperand(arg))
            options.files.append(arg);
        else if (arg == u"--")
            optionsEnded = true;
        else if (arg == u"--json")
            options.json = true;
        else if (arg == u"--stats")
            options.stats = true;
        else if (arg == u"--html") {
            if (i + 1 == args.size() || args[i + 1].isEmpty() || args[i + 1] == u"-" ||
                !isOperand(args[i + 1]))
                return usageError(QStringLiteral("--html ohne Dateinamen"));
            options.htmlPath = args[++i];
        } else if (arg == u"--independent")
            options.independent = true;
        else if (arg == u"-h" || arg == u"--help")
            return only(Options::Action::Help);
        else if (arg == u"-V" || arg == u"--version")
            return only(Options::Action::Version);
        else
            return usageError(QStringLiteral("unbekannte Option „%1“").arg(shownText(arg)));
    }
    if (options.files.isEmpty())
        return usageError(QStringLiteral("keine Datei angegeben"));
    return options;
}

QByteArray usageText()
{
    return QByteArray(kUsage);
}

QByteArray versionText()
{
    return QByteArrayLiteral("fundtage-cli " FUNDTAGE_VERSION "\n");
}
