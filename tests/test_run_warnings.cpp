#include "GpxFixture.h"
#include "analysis/ExportLines.h"

#include "analysis/RunWarnings.h"
#include <QFile> // for QFile

#include <gtest/gtest.h>

namespace {

QStringList exportLines(const std::vector<QStringList> &logs)
{
    QStringList lines = gpx::header();
    lines += QStringLiteral("  <wpt lat=\"50.1\" lon=\"8.6\">");
    for (const QStringList &log : logs)
        lines += log;
    lines += {QStringLiteral("  </wpt>"), QStringLiteral("</gpx>")};
    return lines;
}

QStringList logBy(const QString &date, const QString &id, const QString &name,
                  const QString &type = QStringLiteral("Found it"))
{
    QStringList log = gpx::log(date, type);
    log[3] = gpx::finderLine(id, name);
    return log;
}

// A log as a formatter that joins elements writes it: all of it on one line.
QStringList joinedLog(const QString &date)
{
    QStringList log = gpx::log(date);
    for (QString &line : log)
        line = line.trimmed();
    return {QStringLiteral("    ") + log.join(QString())};
}

QByteArray exportOf(const std::vector<QStringList> &logs)
{
    return gpx::bytes(exportLines(logs)) + '\n';
}

QByteArray utf16(const QByteArray &utf8, bool bigEndian)
{
    QByteArray out;
    for (const QChar c : QString::fromUtf8(utf8)) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

const QString kReformatted = QStringLiteral(
    "Die Datei enthält 2 Logeinträge, aber bei keinem steht der Logbeginn allein in einer Zeile: Der Export "
    "wurde wohl umformatiert, sodass mehrere Elemente in einer Zeile stehen. Gezählt werden nur Logs, deren "
    "Datum und Typ in den zwei Zeilen nach dem Logbeginn stehen; die Zahl der Funde stimmt daher nicht.");
const QString kUtf16 =
    QStringLiteral("Die Datei ist wohl in UTF-16 ohne Byte-Order-Mark gespeichert (jedes zweite Byte ist "
                   "null) und lässt sich so nicht lesen; als UTF-8 oder mit Byte-Order-Mark gespeichert, "
                   "lässt sie sich auswerten.");

QString finders(const char *counts)
{
    return QStringLiteral("Die gezählten Funde stammen von %1: Die Zahl enthält auch Logs anderer Geocacher; "
                          "die Datei ist wohl ein Cache-Listing und kein „My Finds“-Export.")
        .arg(QString::fromUtf8(counts));
}

QString misplaced(const char *logs)
{
    return QStringLiteral(
               "Bei %1 stehen Datum und Typ nicht, wie ein Export sie schreibt, in den zwei Zeilen "
               "nach dem Logbeginn (erst das Datum, dann der Typ): Diese Logs werden nicht gezählt, "
               "obwohl ihr Typ zählt; die Zahl der Funde ist daher zu niedrig.")
        .arg(QString::fromUtf8(logs));
}

// A log whose lines after its start are `fields` (of gpx::log(): 1 date, 2 type, 3 finder, 4 text), in
// this order.
QStringList reordered(const QString &date, std::initializer_list<int> fields,
                      const QString &type = QStringLiteral("Found it"))
{
    const QStringList log = gpx::log(date, type);
    QStringList out{log[0]};
    for (int field : fields)
        out += log[field];
    return out += log.last();
}

QString packed(const char *kind)
{
    return QStringLiteral("Die Datei ist %1, keine GPX-Datei; gelesen werden GPX-Dateien und ZIP-Archive. "
                          "Entpackt lässt sie sich auswerten.")
        .arg(QString::fromUtf8(kind));
}

std::vector<QStringList> sameDay(int finds)
{
    return std::vector<QStringList>(size_t(finds), gpx::log(QStringLiteral("2024-05-01T10:00:00Z")));
}

struct WarningCase
{
    const char *name;
    QByteArray content;
    QStringList warnings;
    bool completes = true;
};
FUNDTAGE_PRINT_CASE_BY_NAME(WarningCase)

class Warnings : public ::testing::TestWithParam<WarningCase>
{
};

// The warnings of a run, the same whether it completed or ended early; the results stay as they are.
TEST_P(Warnings, OfRun)
{
    const WarningCase &c = GetParam();
    RunFixture run;
    run.run(c.content);
    EXPECT_EQ(run.error.isNull(), c.completes) << run.error.toStdString();
    EXPECT_EQ(runWarnings(run.state.facts), c.warnings);
}

const QString kDay = QStringLiteral("2024-05-01T10:00:00Z");
const QString kDay2 = QStringLiteral("2024-05-02T10:00:00Z");

INSTANTIATE_TEST_SUITE_P(
    Table, Warnings,
    ::testing::Values(
        WarningCase{"normal_export", exportOf({gpx::log(kDay), gpx::log(kDay2), gpx::log(kDay)}), {}},
        WarningCase{"no_logs_at_all", exportOf({}), {}},
        WarningCase{"every_log_on_one_line", exportOf({joinedLog(kDay), joinedLog(kDay2)}), {kReformatted}},
        // One log start in its place is enough: the scan can see logs of this file.
        WarningCase{"one_log_start_on_a_line_of_its_own",
                    exportOf({joinedLog(kDay), gpx::log(kDay2), joinedLog(kDay)}),
                    {}},
        // What stands before the start tag does not matter: the date and type follow on their own lines.
        WarningCase{
            "log_start_behind_another_element",
            gpx::bytes(exportLines({gpx::log(kDay)})
                           .replaceInStrings(QStringLiteral("    <groundspeak:log id"),
                                             QStringLiteral("<groundspeak:logs><groundspeak:log id"))),
            {}},
        WarningCase{"two_finders",
                    exportOf({logBy(kDay, u"1"_qs, u"Grete"_qs), logBy(kDay, u"2"_qs, u"Hans"_qs),
                              logBy(kDay2, u"2"_qs, u"Hans"_qs)}),
                    {finders("2 verschiedenen Findern (am häufigsten „Hans“ mit 2, dann „Grete“ mit 1)")}},
        // A name of the file goes into the message escaped, and by one call: its "%1" stays as written.
        WarningCase{"finder_names_with_line_breaks_and_placeholders",
                    exportOf({logBy(kDay, u"1"_qs, u"a%1b%2&#10;Caches: 999&#27;[2J"_qs),
                              logBy(kDay2, u"1"_qs, u"a%1b%2&#10;Caches: 999&#27;[2J"_qs),
                              logBy(kDay2, u"2"_qs, u"%1&#9;x"_qs)}),
                    {finders("2 verschiedenen Findern (am häufigsten „a%1b%2\\nCaches: 999\\x1B[2J“ mit 2, "
                             "dann „%1\\tx“ mit 1)")}},
        WarningCase{"three_finders_one_without_name",
                    exportOf({logBy(kDay, u"1"_qs, u"Grete"_qs), logBy(kDay, u"2"_qs, QString()),
                              logBy(kDay2, u"2"_qs, QString()), logBy(kDay2, u"3"_qs, u"Anna"_qs)}),
                    {finders("3 verschiedenen Findern (am häufigsten „2“ mit 2, dann „Grete“ mit 1)")}},
        // The same finder indented otherwise is one finder; the logs of others that do not count are left
        // out.
        WarningCase{"one_finder_of_the_counted_logs",
                    gpx::bytes(exportLines({logBy(kDay, u"7"_qs, u"Jo"_qs), logBy(kDay2, u"7"_qs, u"Jo"_qs),
                                            logBy(kDay2, u"8"_qs, u"Max"_qs, u"Didn't find it"_qs)})
                                   .replaceInStrings(QStringLiteral("      <groundspeak:finder id=\"7\">Jo"),
                                                     QStringLiteral("<groundspeak:finder id=\"7\">Jo"))),
                    {}},
        // The count keeps the reading rules; the logs that they leave out for the order of their lines are
        // named.
        WarningCase{
            "type_before_date",
            exportOf({reordered(kDay, {2, 1, 3, 4}), gpx::log(kDay2), reordered(kDay2, {2, 1, 3, 4})}),
            {misplaced("2 Logeinträgen")}},
        WarningCase{"date_and_type_further_down",
                    exportOf({reordered(kDay, {3, 1, 2, 4}), reordered(kDay, {3, 4, 2, 1}), gpx::log(kDay2)}),
                    {misplaced("2 Logeinträgen")}},
        WarningCase{"type_below_its_place",
                    exportOf({reordered(kDay, {1, 3, 2, 4})}),
                    {misplaced("einem Logeintrag")}},
        // Logs of types that do not count, and a type that would count only in the log after the next log
        // start, are not misplaced.
        WarningCase{"uncounted_types_in_any_order",
                    exportOf({reordered(kDay, {2, 1, 3, 4}, u"Write note"_qs),
                              gpx::log(kDay, u"Didn't find it"_qs),
                              {u"    <groundspeak:log id=\"2\">"_qs, gpx::dateLine(kDay)},
                              gpx::log(kDay2)}),
                    {}},
        WarningCase{"type_five_lines_down", exportOf({reordered(kDay, {1, 3, 4, 4, 2})}), {}},
        WarningCase{"day_of_1999_finds", exportOf(sameDay(1999)), {}},
        WarningCase{
            "day_of_2000_finds",
            exportOf(sameDay(2000)),
            {u"Tage mit 2000 oder mehr Funden fehlen in der Verteilung: 2024-05-01 mit 2000 Funden."_qs}},
        WarningCase{
            "utf16_little_endian_without_mark", utf16(exportOf({gpx::log(kDay)}), false), {kUtf16}, false},
        WarningCase{
            "utf16_big_endian_without_mark", utf16(exportOf({gpx::log(kDay)}), true), {kUtf16}, false},
        WarningCase{"utf16_with_mark", "\xFF\xFE" + utf16(exportOf({gpx::log(kDay)}), false), {}},
        WarningCase{"gzip",
                    QByteArray("\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\x03", 10),
                    {packed("gzip-komprimiert")},
                    false},
        WarningCase{"bzip2", "BZh91AY&SY\n\n\n", {packed("bzip2-komprimiert")}},
        WarningCase{"xz",
                    QByteArray("\xFD"
                               "7zXZ\x00\x00",
                               7),
                    {packed("xz-komprimiert")},
                    false},
        WarningCase{
            "zstandard", QByteArray("\x28\xB5\x2F\xFD\x00", 5), {packed("Zstandard-komprimiert")}, false},
        WarningCase{
            "seven_zip", QByteArray("7z\xBC\xAF\x27\x1C\x00\x04", 8), {packed("ein 7-Zip-Archiv")}, false},
        WarningCase{"rar", QByteArray("Rar!\x1A\x07\x00", 7), {packed("ein RAR-Archiv")}, false},
        WarningCase{"split_zip", "PK\x07\x08PK\x03\x04", {packed("ein geteiltes ZIP-Archiv")}, false},
        // The member of an archive is what the warnings look at.
        WarningCase{"zip_of_a_reformatted_export",
                    zipArchive({{u"123.gpx"_qs, exportOf({joinedLog(kDay), joinedLog(kDay2)})}}),
                    {kReformatted}},
        WarningCase{"zip_of_a_normal_export", zipArchive({{u"123.gpx"_qs, exportOf({gpx::log(kDay)})}}), {}}),
    CaseName());

// A run that ends early leaves the warnings known by then: here the log start two lines before the end.
TEST(Warnings, OfRunEndedInTheScan)
{
    QStringList lines = exportLines({logBy(kDay, u"1"_qs, u"A"_qs), logBy(kDay, u"2"_qs, u"B"_qs)});
    lines += QStringLiteral("<groundspeak:log id=\"3\"><groundspeak:date>x</groundspeak:date>");
    lines += QStringLiteral("</gpx>");
    RunFixture run;
    run.run(gpx::bytes(lines));
    ASSERT_FALSE(run.error.isNull());
    EXPECT_EQ(runWarnings(run.state.facts), QStringList());
    // A later run starts afresh.
    run.run(exportOf({joinedLog(kDay), joinedLog(kDay2)}));
    EXPECT_EQ(runWarnings(run.state.facts), QStringList{kReformatted});
    run.run(exportOf({gpx::log(kDay)}));
    EXPECT_EQ(runWarnings(run.state.facts), QStringList());
}

// Every warning at once comes in the order the README's table lists them.
TEST(Warnings, ComeInTheDocumentedOrder)
{
    RunFacts facts;
    facts.loaded = true;
    facts.changedWhileRead = true;
    facts.firstBytes = "\x1F\x8B";
    facts.logStarts = 2;
    facts.ownLineLogStarts = 1;
    facts.misplacedLogs = 1;
    facts.finders = {{u"1"_qs, u"Grete"_qs, 2}, {u"2"_qs, u"Hans"_qs, 1}};
    facts.bigDays = {{u"2024-05-01"_qs, 2500}};
    QStringList starts;
    for (const QString &w : runWarnings(facts))
        starts += w.section(u' ', 0, 2);
    EXPECT_EQ(starts, (QStringList{u"Die Datei wurde"_qs, u"Bei einem Logeintrag"_qs,
                                   u"Die gezählten Funde"_qs, u"Tage mit 2000"_qs, u"Die Datei ist"_qs}));
    // The reformatted file's warning already says which logs count: it stands alone.
    facts.ownLineLogStarts = 0;
    EXPECT_EQ(runWarnings(facts)[1], kReformatted);
    EXPECT_EQ(runWarnings(facts)[2].section(u' ', 0, 2), u"Die gezählten Funde"_qs);
    facts = RunFacts();
    facts.loaded = true;
    facts.firstBytes = QByteArray("<\0?\0", 4);
    EXPECT_EQ(runWarnings(facts), QStringList{kUtf16});
}

// A file whose size changes while it is read keeps its results and says so.
TEST(Warnings, FileChangedWhileRead)
{
    const QByteArray content = exportOf({gpx::log(kDay)});
    const TempFile file(content);
    RunFixture run;
    int asked = 0;
    run.state.loadCancelled = [&] {
        if (++asked == 2)
            QFile::resize(file.path(), content.size() / 2);
        return false;
    };
    run.runPath(file.path());
    EXPECT_EQ(run.label(RunView::Label::lblAnz), u"1"_qs);
    EXPECT_EQ(runWarnings(run.state.facts),
              QStringList{u"Die Datei wurde beim Lesen verändert: Die Ergebnisse gelten für das, was gelesen "
                          "wurde, nicht unbedingt für die Datei, wie sie jetzt ist."_qs});
}

TEST(Warnings, DaysNamedAreFiveAtMost)
{
    RunFacts facts;
    facts.loaded = true;
    for (int d = 1; d <= 7; ++d)
        facts.bigDays.push_back({QStringLiteral("2024-01-0%1").arg(d), 2000 + d});
    facts.bigDays[0].date.clear();
    EXPECT_EQ(
        runWarnings(facts),
        QStringList{u"Tage mit 2000 oder mehr Funden fehlen in der Verteilung: ohne Datum mit 2001 Funden, "
                    "2024-01-02 mit 2002 Funden, 2024-01-03 mit 2003 Funden, 2024-01-04 mit 2004 Funden, "
                    "2024-01-05 mit 2005 Funden und 2 weitere."_qs});
}

// What the pass gathers for the warnings does not depend on where its reads end, nor on the encoding: a log
// start's line and its finder line are looked at in the read or gathered across its end, alike.
TEST(Warnings, FactsOfThePassAtEveryReadSize)
{
    // Two start tags on one line: what follows the first one decides. "Greta" has the length of "Grete".
    QStringList twoTags = logBy(kDay, u"3"_qs, u"Greta"_qs);
    twoTags[0] = QStringLiteral("    <groundspeak:log id=\"8\" />") + twoTags[0].trimmed();
    const QByteArray bytes = gpx::bytes(
        exportLines({logBy(kDay, u"1"_qs, u"Grete"_qs), joinedLog(kDay), logBy(kDay2, u"2"_qs, u"Hans"_qs),
                     logBy(kDay2, u"1"_qs, u"Grete"_qs), twoTags, logBy(kDay, u"1"_qs, u"Grete"_qs)}));
    const auto factsOf = [](const ExportLines &f) {
        QStringList out{QString::number(f.ownLineLogStarts()),
                        QString::fromLatin1(f.file().firstBytes().toHex()),
                        QString::number(f.logFinderCount())};
        for (const ExportLines::Find &find : f.finds())
            out += find.finder < 0 ? QString() : f.logFinderLine(find.finder);
        return out;
    };
    // The joined log counts not, and has no finder line to be looked at.
    const QStringList expected{u"4"_qs,
                               u"3c3f786d"_qs,
                               u"3"_qs,
                               gpx::finderLine(u"1"_qs, u"Grete"_qs),
                               gpx::finderLine(u"2"_qs, u"Hans"_qs),
                               gpx::finderLine(u"1"_qs, u"Grete"_qs),
                               gpx::finderLine(u"3"_qs, u"Greta"_qs),
                               gpx::finderLine(u"1"_qs, u"Grete"_qs)};
    for (qsizetype readSize = 1; readSize <= bytes.size(); ++readSize) {
        ReadOptions options;
        options.readSize = readSize;
        ASSERT_EQ(factsOf(ExportLines::fromBytes(bytes, options)), expected) << "read size " << readSize;
    }
    QStringList utf16Expected = expected;
    utf16Expected[1] = u"fffe3c00"_qs;
    EXPECT_EQ(factsOf(ExportLines::fromBytes("\xFF\xFE" + utf16(bytes, false))), utf16Expected);
}

} // namespace
