/*
 * Gathers facts while a run goes on and turns them into German warnings. noteLoad, noteScan and
 * noteDays each fill their own part of RunFacts from one stage's results. runWarnings then asks
 * one function per warning, which only reads the facts and answers with a text or a null one.
 * Parts a run did not reach keep their defaults, which raise no warning.
 */
#include "RunWarnings.h"

#include "Distribution.h"
#include "ExportLines.h"
#include "Scan.h"
#include "Wording.h"
#include "platform/FileName.h"
#include "platform/TStringList.h"

#include <QHash> // for QHash

#include <algorithm>
#include <cstring>

namespace {

bool asciiLetter(char c)
{
    // Accepts every ASCII character except NUL and DEL, not letters alone, since the text to
    // recognise begins with "<" and "?".
    return c > 0 && c < 0x7F;
}

// A GPX file begins with "<?xml" or "<gpx": in UTF-16 without a mark every second byte is NUL.
bool looksLikeUtf16WithoutMark(const QByteArray &b)
{
    if (b.size() < 4)
        return false;
    // "<?" is 3C 00 3F 00 in little-endian order and 00 3C 00 3F in big-endian order. Two
    // characters are compared, hence the four bytes required above.
    const bool little = asciiLetter(b[0]) && b[1] == 0 && asciiLetter(b[2]) && b[3] == 0;
    const bool big = b[0] == 0 && asciiLetter(b[1]) && b[2] == 0 && asciiLetter(b[3]);
    return little || big;
}

// What the first bytes say of a packed file the loader does not unpack: how the warning names it, or a null
// text.
QString packedKind(const QByteArray &b)
{
    struct Signature
    {
        const char *bytes;
        qsizetype size;
        const char *kind;
    };
    // The literal with FD is split because the 7 after it is a hex digit and would otherwise be
    // read as part of the escape.
    static const Signature signatures[] = {
        {"\x1F\x8B", 2, "gzip-komprimiert"},
        {"\xFD"
         "7zX",
         4, "xz-komprimiert"},
        {"\x28\xB5\x2F\xFD", 4, "Zstandard-komprimiert"},
        {"7z\xBC\xAF", 4, "ein 7-Zip-Archiv"},
        {"Rar!", 4, "ein RAR-Archiv"},
        // The first part of a ZIP archive split over several files, which begins with the split marker.
        {"PK\x07\x08", 4, "ein geteiltes ZIP-Archiv"},
        {"PK00", 4, "ein geteiltes ZIP-Archiv"},
    };
    for (const Signature &s : signatures) {
        if (b.size() >= s.size && std::memcmp(b.constData(), s.bytes, size_t(s.size)) == 0)
            return QString::fromUtf8(s.kind);
    }
    // Stands apart from the table because its fourth byte is a range, the digits 1 to 9, and not
    // one fixed value.
    if (b.size() >= 4 && b.startsWith("BZh") && b[3] >= '1' && b[3] <= '9')
        return QStringLiteral("bzip2-komprimiert");
    return QString();
}

QString logEntries(qsizetype n)
{
    // Fits the sentence in reformatted; misplacedLogs needs the dative and builds its own forms.
    return n == 1 ? QStringLiteral("1 Logeintrag") : QStringLiteral("%1 Logeinträge").arg(n);
}

QString finderShown(const RunFacts::Finder &f)
{
    const QString who = !f.name.isEmpty() ? f.name : !f.id.isEmpty() ? f.id : QStringLiteral("ohne Namen");
    // Both values go into one arg call, so a "%2" inside a finder's name is not taken for a
    // placeholder.
    return QStringLiteral("„%1“ mit %2").arg(shownText(who), QString::number(f.finds));
}

} // namespace

void noteLoad(RunFacts &facts, const ExportLines &lines)
{
    facts.loaded = true;
    facts.firstBytes = lines.file().firstBytes();
    facts.changedWhileRead = lines.file().changedWhileRead();
    facts.logStarts = lines.logStarts();
    facts.ownLineLogStarts = lines.ownLineLogStarts();
    facts.misplacedLogs = lines.misplacedLogs();
}

void noteScan(RunFacts &facts, const ExportLines &lines, const std::vector<qsizetype> &findsByFinderLine)
{
    // One finder may stand on lines that differ in their indentation: the finders are told apart by id.
    QHash<QString, size_t> byId;
    for (size_t k = 0; k < findsByFinderLine.size(); ++k) {
        // A finder line without counted logs must not add a finder, or severalFinders would warn
        // of someone who has no finds here.
        if (findsByFinderLine[k] == 0)
            continue;
        const auto [id, name] = finderOf(lines.logFinderLine(qint32(k)));
        const auto known = byId.constFind(id);
        if (known != byId.cend()) {
            // Lines with the same id are added up under the name seen first: counts 3, 0 and 2,
            // with the first and third line of one id, give a single finder with 5 finds. The hash
            // holds indices, which stay valid when the vector grows.
            facts.finders[*known].finds += findsByFinderLine[k];
            continue;
        }
        byId.insert(id, facts.finders.size());
        facts.finders.push_back({id, name, findsByFinderLine[k]});
    }
    // severalFinders names the first two entries, so the most finds must come first; on a tie the
    // lower finder line number stays ahead.
    std::stable_sort(facts.finders.begin(), facts.finders.end(),
                     [](const RunFacts::Finder &a, const RunFacts::Finder &b) { return a.finds > b.finds; });
}

void noteDays(RunFacts &facts, const TStringList &dayLines, const TStringList &dayCounts)
{
    // The two lists run in parallel: entry i of both describes the same day.
    for (qsizetype i = 0; i < dayCounts.Count(); ++i) {
        // A text that is not a number gives 0 and is passed over by the limit.
        const qint64 finds = dayCounts.Strings(i).toLongLong();
        if (finds <= kMaxFindsPerDay)
            continue;
        const QString line = dayLines.Strings(i);
        // The date is what stands before the last tab, so a tab within the date text itself is
        // kept. Without a tab the whole line is taken.
        facts.bigDays.push_back({line.left(line.lastIndexOf(u'\t')), finds});
    }
}

QString bigDaysText(const std::vector<RunFacts::BigDay> &days)
{
    QStringList named;
    // Only the first kItemsNamed days are spelled out; namedList also gets the full count, from
    // which it can tell how many are left over.
    for (size_t i = 0; i < std::min(days.size(), size_t(kItemsNamed)); ++i) {
        const RunFacts::BigDay &d = days[i];
        named += QStringLiteral("%1 mit %2 Funden")
                     .arg(d.date.isEmpty() ? QStringLiteral("ohne Datum") : shownText(d.date),
                          QString::number(d.finds));
    }
    return namedList(named, qsizetype(days.size()));
}

namespace {

QString changedWhileRead(const RunFacts &facts)
{
    if (!facts.changedWhileRead)
        return QString();
    return QStringLiteral("Die Datei wurde beim Lesen verändert: Die Ergebnisse gelten für das, was gelesen "
                          "wurde, nicht unbedingt für die Datei, wie sie jetzt ist.");
}

bool isReformatted(const RunFacts &facts)
{
    // A file without log starts does not count as reformatted; there is nothing to judge it by.
    return facts.logStarts > 0 && facts.ownLineLogStarts == 0;
}

QString reformatted(const RunFacts &facts)
{
    if (!isReformatted(facts))
        return QString();
    return QStringLiteral(
               "Die Datei enthält %1, aber bei keinem steht der Logbeginn allein in einer Zeile: "
               "Der Export wurde wohl umformatiert, sodass mehrere Elemente in einer Zeile stehen. "
               "Gezählt werden nur Logs, deren Datum und Typ in den zwei Zeilen nach dem Logbeginn "
               "stehen; die Zahl der Funde stimmt daher nicht.")
        .arg(logEntries(facts.logStarts));
}

// Said only of a file that is not reformatted as a whole: that warning already says which logs count.
QString misplacedLogs(const RunFacts &facts)
{
    if (facts.misplacedLogs == 0 || isReformatted(facts))
        return QString();
    return QStringLiteral(
               "Bei %1 stehen Datum und Typ nicht, wie ein Export sie schreibt, in den zwei Zeilen "
               "nach dem Logbeginn (erst das Datum, dann der Typ): Diese Logs werden nicht "
               "gezählt, obwohl ihr Typ zählt; die Zahl der Funde ist daher zu niedrig.")
        .arg(facts.misplacedLogs == 1 ? QStringLiteral("einem Logeintrag")
                                      : QStringLiteral("%1 Logeinträgen").arg(facts.misplacedLogs));
}

QString severalFinders(const RunFacts &facts)
{
    // Also guards the two entries read below. They are the most frequent finders because noteScan
    // has sorted the list.
    if (facts.finders.size() < 2)
        return QString();
    return QStringLiteral(
               "Die gezählten Funde stammen von %1 verschiedenen Findern (am häufigsten %2, dann %3): "
               "Die Zahl enthält auch Logs anderer Geocacher; die Datei ist wohl ein Cache-Listing "
               "und kein „My Finds“-Export.")
        .arg(QString::number(facts.finders.size()), finderShown(facts.finders[0]),
             finderShown(facts.finders[1]));
}

QString bigDays(const RunFacts &facts)
{
    if (facts.bigDays.empty())
        return QString();
    // kMaxFindsPerDay is the highest count the distribution still takes, so the first one left out
    // is one more: 1999 gives "2000 oder mehr".
    return QStringLiteral("Tage mit %1 oder mehr Funden fehlen in der Verteilung: %2.")
        .arg(QString::number(kMaxFindsPerDay + 1), bigDaysText(facts.bigDays));
}

QString utf16WithoutMark(const RunFacts &facts)
{
    if (!looksLikeUtf16WithoutMark(facts.firstBytes))
        return QString();
    return QStringLiteral(
        "Die Datei ist wohl in UTF-16 ohne Byte-Order-Mark gespeichert (jedes zweite Byte ist "
        "null) und lässt sich so nicht lesen; als UTF-8 oder mit Byte-Order-Mark gespeichert, "
        "lässt sie sich auswerten.");
}

QString packed(const RunFacts &facts)
{
    const QString kind = packedKind(facts.firstBytes);
    if (kind.isNull())
        return QString();
    return QStringLiteral("Die Datei ist %1, keine GPX-Datei; gelesen werden GPX-Dateien und ZIP-Archive. "
                          "Entpackt lässt sie sich auswerten.")
        .arg(kind);
}

// Each warning's text, or a null text when it does not apply; in the order the README lists them.
using Warning = QString (*)(const RunFacts &);
constexpr Warning kWarnings[] = {changedWhileRead, reformatted,      misplacedLogs, severalFinders,
                                 bigDays,          utf16WithoutMark, packed};

} // namespace

QStringList runWarnings(const RunFacts &facts)
{
    QStringList out;
    // Before noteLoad has run the facts are mere defaults and say nothing about a file.
    if (!facts.loaded)
        return out;
    for (const Warning warning : kWarnings) {
        const QString text = warning(facts);
        // Null, not empty, is the mark of a warning that does not apply.
        if (!text.isNull())
            out += text;
    }
    return out;
}
