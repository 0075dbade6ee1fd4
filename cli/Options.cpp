/*
 * Turns the command line into an Options value and makes the help from the same table of options.
 * parseOptions walks the arguments from the left, finds each option's row with definitionOf and
 * then branches on its long name. A new row in kOptions therefore appears in the help by itself,
 * but does nothing until parseOptions has a branch for it.
 */
#include "Options.h"

#include "Version.h"
#include "platform/FileName.h"

#include <QByteArray> // for QByteArray

#include <array>
#include <cmath>

namespace {

const char kUsageHead[] =
    "Aufruf: fundtage-cli [OPTION]... DATEI...\n"
    "Wertet GPX-Exporte mit Logeinträgen aus, wie es das Fenster von Fundtage tut:\n"
    "Zeilen, Pocket Query, Finder, Funde mit ihren Daten, Funde pro Tag und deren Verteilung.\n"
    "Mehrere Dateien werden nacheinander ausgewertet wie nacheinander im Fenster geöffnet:\n"
    "eine Datei ohne Finderzeile zeigt den Finder der Datei davor.\n"
    "DATEI - liest die Standardeingabe.\n"
    "\n";
// These exit codes restate what main.cpp returns, so the two have to change together.
const char kUsageTail[] = "\n"
                          "Rückgabewert: 0 alles ausgewertet, 1 eine Auswertung brach mit einem Fehler ab\n"
                          "oder die Ausgabe oder der Bericht ließ sich nicht schreiben, 2 falscher Aufruf.\n";

// The options in the order --help lists them.
constexpr std::array<OptionDefinition, 9> kOptions = {{
    {"--json", nullptr, nullptr, "je Datei ein JSON-Objekt auf einer Zeile"},
    {"--stats", nullptr, nullptr, "Fundstatistik als Text nach jedem Bericht"},
    {"--html", nullptr, "DATEI", "Bericht der letzten Datei als HTML-Seite mit Diagrammen schreiben"},
    {"--suggest", nullptr, "DATEI",
     "Caches aus DATEI (GPX oder ZIP) für die Herausforderungen vorschlagen, mehrfach möglich"},
    {"--home", nullptr, "BREITE,LÄNGE",
     "Vorschläge nach der Entfernung von diesem Ort ordnen, etwa 50.11,8.68"},
    {"--independent", nullptr, nullptr, "jede Datei für sich auswerten, ohne etwas aus der Datei davor"},
    {"--", nullptr, nullptr, "alles Weitere sind Dateien, auch wenn es mit - beginnt"},
    {"--help", "-h", nullptr, "diese Hilfe zeigen"},
    {"--version", "-V", nullptr, "die Version zeigen"},
}};

// A file's name rather than an option: "-" is standard input.
bool isOperand(const QString &arg)
{
    // An empty argument counts as an operand too, so parseOptions has to test an option's value
    // for emptiness itself.
    return arg == u"-" || !arg.startsWith(u'-');
}

// Starts from fresh Options, so whatever was read before is dropped: "--json a.gpx --help" yields
// Help with json false and no files.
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

// Compares whole arguments, so "--html=x.html" matches no row and gives null. The pointer refers
// into the static table and stays valid.
const OptionDefinition *definitionOf(const QString &arg)
{
    for (const OptionDefinition &o : optionDefinitions()) {
        if (arg == QLatin1String(o.longName) || (o.shortName && arg == QLatin1String(o.shortName)))
            return &o;
    }
    return nullptr;
}

// "50.11,8.68": a latitude and a longitude in degrees, a point before the decimals.
std::optional<Home> homeOf(const QString &text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 2)
        return std::nullopt;
    bool latOk = false, lonOk = false;
    const Home home{parts[0].trimmed().toDouble(&latOk), parts[1].trimmed().toDouble(&lonOk)};
    if (!latOk || !lonOk || !std::isfinite(home.lat) || !std::isfinite(home.lon) || std::abs(home.lat) > 90 ||
        std::abs(home.lon) > 180)
        return std::nullopt;
    return home;
}

} // namespace

std::span<const OptionDefinition> optionDefinitions()
{
    return kOptions;
}

Options parseOptions(const QStringList &args)
{
    Options options;
    bool optionsEnded = false;
    // Counts by index because an option with a value also consumes the argument after it.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (optionsEnded || isOperand(arg)) {
            options.files.append(arg);
            continue;
        }
        const OptionDefinition *o = definitionOf(arg);
        if (!o)
            return usageError(QStringLiteral("unbekannte Option „%1“").arg(shownText(arg)));
        // Taken from the row and not from the argument, so that "-h" reaches the branch for
        // "--help" below.
        const QLatin1String name(o->longName);
        QString value;
        if (o->argument) {
            // A place south or west of Greenwich begins with a minus, as an option does.
            const bool place = name == u"--home";
            // The bounds test comes first, as the others read args[i + 1]. "--home -33.9,151.2"
            // passes, while "--html --json" is refused. "--home --json" passes here as well and is
            // refused by homeOf below. "--suggest -" is accepted, since "-" is an operand.
            if (i + 1 == args.size() || args[i + 1].isEmpty() || (!place && !isOperand(args[i + 1])) ||
                (name == u"--html" && args[i + 1] == u"-"))
                return usageError(name == u"--home" ? QStringLiteral("--home ohne Ort")
                                                    : QStringLiteral("%1 ohne Dateinamen").arg(name));
            value = args[++i];
        }
        // Repeated options differ: a later --html replaces the earlier path, while each --suggest
        // adds a file to the list.
        if (name == u"--")
            optionsEnded = true;
        else if (name == u"--json")
            options.json = true;
        else if (name == u"--stats")
            options.stats = true;
        else if (name == u"--html")
            options.htmlPath = value;
        else if (name == u"--suggest")
            options.suggestFiles.append(value);
        else if (name == u"--home") {
            options.home = homeOf(value);
            if (!options.home)
                return usageError(
                    QStringLiteral("--home „%1“ ist kein Ort: erwartet wird BREITE,LÄNGE in Grad "
                                   "mit Dezimalpunkt, die Breite von -90 bis 90, die Länge von "
                                   "-180 bis 180, etwa 50.11,8.68")
                        .arg(shownText(value)));
        } else if (name == u"--independent")
            options.independent = true;
        else if (name == u"--help")
            return only(Options::Action::Help);
        else if (name == u"--version")
            return only(Options::Action::Version);
    }
    // Tested only after the loop, so --help and --version need no file; a lone "--" ends here as
    // an error.
    if (options.files.isEmpty())
        return usageError(QStringLiteral("keine Datei angegeben"));
    return options;
}

QByteArray usageText()
{
    QByteArray text(kUsageHead);
    for (const OptionDefinition &o : optionDefinitions()) {
        QByteArray names = o.shortName ? QByteArray(o.shortName) + ", " + o.longName : QByteArray(o.longName);
        if (o.argument)
            names += QByteArray(" ") + o.argument;
        // The help in a column of its own; a name too long for its room gets a line to itself.
        constexpr qsizetype kNamesWidth = 17;
        // Widths are counted in characters, not bytes, since "Ä" is one column but two bytes in
        // UTF-8. "--home BREITE,LÄNGE" has 19 characters, so its help moves to a new line after 19
        // blanks, the two of the indent plus 17. A name of exactly 17 moves too, as no blank would
        // be left before the help. leftJustified pads by bytes, so the surplus bytes are added to
        // its width.
        if (QString::fromUtf8(names).size() >= kNamesWidth)
            names += '\n' + QByteArray(kNamesWidth + 2, ' ');
        else
            names = names.leftJustified(kNamesWidth + (names.size() - QString::fromUtf8(names).size()), ' ');
        text += "  " + names + o.help + '\n';
    }
    return text + kUsageTail;
}

QByteArray versionText()
{
    // The pieces are joined at compile time, so FUNDTAGE_VERSION has to be a string literal.
    return QByteArrayLiteral("fundtage-cli " FUNDTAGE_VERSION "\n");
}
