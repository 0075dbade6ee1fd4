#include "GpxFixture.h"
#include "TestSupport.h"
#include "analysis/ExportLines.h"
#include "platform/ByteSearch.h"
#include "platform/ByteSource.h"
#include "platform/RunError.h"
#include "platform/TextFile.h"

#include <QDir>          // for QDir
#include <QFile>         // for QFile
#include <QProcess>      // for QProcess
#include <QStringList>   // for QStringList
#include <QTemporaryDir> // for QTemporaryDir

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

struct LoadCase
{
    const char *name;
    QByteArray bytes;
    qsizetype lineCount;
    QString third; // the third line, when there is one
};
FUNDTAGE_PRINT_CASE_BY_NAME(LoadCase)

class LoadTest : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(LoadTest, GivesTheLineCountAndTheThirdLine)
{
    const ExportLines file = ExportLines::fromBytes(GetParam().bytes);
    EXPECT_EQ(file.lineCount(), GetParam().lineCount);
    if (file.lineCount() >= 3) {
        EXPECT_EQ(file.thirdLine(), GetParam().third);
    }
}

QByteArray bytes(const char *data, size_t size)
{
    return QByteArray(data, qsizetype(size));
}
#define B(literal) bytes(literal, sizeof(literal) - 1)

const QString oe = QStringLiteral("J\u00F6rg");

INSTANTIATE_TEST_SUITE_P(
    LineBreaks, LoadTest,
    ::testing::Values(LoadCase{"lf", B("a\nb\nc\n"), 3, u"c"_qs},
                      LoadCase{"crlf", B("a\r\nb\r\nc\r\n"), 3, u"c"_qs},
                      LoadCase{"crlf_empty_line", B("a\r\nb\r\n\r\nd\r\n"), 4, QString()},
                      LoadCase{"cr", B("a\rb\rc\r"), 3, u"c"_qs},
                      LoadCase{"lf_cr_is_two_breaks", B("a\n\rb"), 3, u"b"_qs},
                      LoadCase{"no_final_break", B("a\nb\nc"), 3, u"c"_qs},
                      LoadCase{"empty_last_line_before_final_break", B("a\nb\n\n"), 3, QString()},
                      LoadCase{"lone_break", B("\n"), 1, {}}, LoadCase{"empty_file", QByteArray(), 0, {}},
                      LoadCase{"nul_ends_text", B("a\nb\nc\0d\ne"), 3, u"c"_qs},
                      LoadCase{"nul_first", B("\0abc\n"), 0, {}}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Encodings, LoadTest,
    ::testing::Values(
        LoadCase{"utf8_without_bom", B("\n\nJ\xC3\xB6rg\n"), 3, oe},
        LoadCase{"utf8_bom_skipped", B("\xEF\xBB\xBF\n\nJ\xC3\xB6rg"), 3, oe},
        LoadCase{"utf8_bom_alone", B("\xEF\xBB\xBF"), 0, {}},
        LoadCase{"utf16le_bom_alone", B("\xFF\xFE"), 0, {}},
        LoadCase{"windows1252_when_not_utf8", B("\n\nJ\xF6rg \x80 \x81\x8D\x8F\x90\x9D"), 3,
                 QStringLiteral("J\u00F6rg \u20AC \u0081\u008D\u008F\u0090\u009D")},
        LoadCase{"invalid_byte_after_the_third_line_decides", B("\n\n\xC3\xB6\n\xF6"), 4,
                 QStringLiteral("\u00C3\u00B6")},
        LoadCase{"overlong_utf8_is_windows1252", B("\n\n\xC0\xAF"), 3, QStringLiteral("\u00C0\u00AF")},
        LoadCase{"utf8_surrogate_is_windows1252", B("\n\n\xED\xA0\x80"), 3,
                 QStringLiteral("\u00ED\u00A0\u20AC")},
        LoadCase{"truncated_utf8_is_windows1252", B("\n\nab\xC3"), 3, QStringLiteral("ab\u00C3")},
        LoadCase{"invalid_utf8_after_bom_is_replaced",
                 B("\xEF\xBB\xBF\n\n"
                   "a\xFF"
                   "b"),
                 3, QStringLiteral("a\uFFFDb")},
        // One replacement for each maximal part of a sequence that could have been valid.
        LoadCase{"utf8_cut_sequence_is_one_replacement",
                 B("\xEF\xBB\xBF\n\n"
                   "A\xE2\x82"
                   "B"),
                 3, QStringLiteral("A\uFFFDB")},
        LoadCase{"utf8_two_cut_sequences_are_two", B("\xEF\xBB\xBF\n\n\xF0\x9F\x98\xE2\x82"), 3,
                 QStringLiteral("\uFFFD\uFFFD")},
        LoadCase{"utf8_continuation_outside_the_lead_range",
                 B("\xEF\xBB\xBF\n\n\xE0\x80\x80"
                   "a"),
                 3, QStringLiteral("\uFFFD\uFFFD\uFFFDa")},
        LoadCase{"utf8_four_bytes_after_bom", B("\xEF\xBB\xBF\n\n\xF0\x9F\x98\x80"), 3,
                 QStringLiteral("\U0001F600")},
        LoadCase{"bom_inside_the_text_is_a_character", B("\n\n\xEF\xBB\xBFx"), 3, QStringLiteral("\uFEFFx")},
        LoadCase{"utf16le",
                 B("\xFF\xFE"
                   "a\0\r\0\n\0b\0\n\0\xF6\0"),
                 3, QStringLiteral("\u00F6")},
        LoadCase{"utf16be",
                 B("\xFE\xFF"
                   "\0a\0\n\0b\0\r\0c"),
                 3, u"c"_qs},
        LoadCase{"utf16_odd_last_byte_dropped",
                 B("\xFF\xFE"
                   "\n\0\n\0a\0b"),
                 3, u"a"_qs},
        LoadCase{"utf16_nul_ends_text",
                 B("\xFF\xFE"
                   "\n\0\n\0a\0\0\0b\0"),
                 3, u"a"_qs},
        // No text may carry an unpaired surrogate: the JSON would hold "\ud800".
        LoadCase{"utf16_lone_leading_surrogate_replaced",
                 B("\xFF\xFE\n\0\n\0\x00\xD8"
                   "a\0"),
                 3, QStringLiteral("\uFFFDa")},
        LoadCase{"utf16_lone_trailing_surrogate_replaced", B("\xFE\xFF\0\n\0\n\xDC\x00\xDC\x00"), 3,
                 QStringLiteral("\uFFFD\uFFFD")},
        LoadCase{"utf16_leading_surrogate_at_the_end_replaced", B("\xFF\xFE\n\0\n\0a\0\x3D\xD8"), 3,
                 QStringLiteral("a\uFFFD")},
        LoadCase{"utf16_pair_kept", B("\xFF\xFE\n\0\n\0\x3D\xD8\x00\xDE"), 3, QStringLiteral("\U0001F600")}),
    CaseName());

// What the scan can reach: the finder line, and of the log starts from position 10 on what their next lines
// say.
TEST(ExportLinesKeep, WhatTheScanCanReach)
{
    QStringList lines = gpx::header();
    lines[5] = u"<groundspeak:log id=\"0\"> <groundspeak:finder id=\"0\">"_qs; // in the header: neither
    lines << u"a"_qs << gpx::finderLine(u"1"_qs, u"Erster"_qs) << gpx::log(u"2024-05-01T10:00:00Z"_qs)
          << gpx::log(u"2024-05-02T10:00:00Z"_qs, u"Write note"_qs) << u"<groundspeak:log id=\"2\">"_qs;
    const TempFile onDisk(gpx::bytes(lines));
    const ExportLines file = ExportLines::load(onDisk.path());
    EXPECT_EQ(file.lineCount(), 25);
    EXPECT_EQ(file.thirdLine(), lines[2]);
    EXPECT_EQ(file.finderLine(), 11);
    EXPECT_EQ(file.finderLineText(), lines[11]);
    EXPECT_EQ(file.logStarts(), 3);
    ASSERT_EQ(file.finds().size(), 1u);
    EXPECT_EQ(file.dateText(file.finds()[0].date), u"2024-05-01"_qs);
    EXPECT_EQ(file.logFinderLine(file.finds()[0].finder), gpx::finderLine(u"4711"_qs, u"Hans"_qs));
    EXPECT_EQ(file.typeLineBeyondEnd(), 26);
}

// The finder and the log starts count from position 10 on, in every encoding: a table over the 9/10 boundary.
struct BodyCase
{
    const char *name;
    QByteArray (*encode)(const QString &text);
    qsizetype at; // where the finder line and the log start stand
};
FUNDTAGE_PRINT_CASE_BY_NAME(BodyCase)

class BodyStart : public ::testing::TestWithParam<BodyCase>
{
};

QByteArray asUtf8(const QString &text)
{
    return text.toUtf8();
}

QByteArray asUtf16(const QString &text, bool bigEndian)
{
    QByteArray out(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        out.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return out;
}

TEST_P(BodyStart, FinderAndLogsFromPositionTen)
{
    const qsizetype at = GetParam().at;
    QStringList lines = gpx::header();
    lines = lines.first(at);
    lines << gpx::finderLine(u"1"_qs, u"Früh"_qs) << gpx::log(u"2024-05-01T10:00:00Z"_qs);
    lines.removeAt(at + 4); // the log's own finder line: the first one found is then the one at `at`, if any
    const ExportLines file = ExportLines::fromBytes(GetParam().encode(lines.join(u'\n')));
    const bool body = at + 1 >= ExportLines::kFirstBodyLine;
    EXPECT_EQ(file.finderLine(), at >= ExportLines::kFirstBodyLine ? at : -1);
    EXPECT_EQ(file.logStarts(), body ? 1 : 0);
    ASSERT_EQ(file.finds().size(), body ? 1u : 0u);
    if (at >= ExportLines::kFirstBodyLine) {
        EXPECT_EQ(file.finderLineText(), gpx::finderLine(u"1"_qs, u"Früh"_qs));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BodyStart,
    ::testing::Values(
        BodyCase{"utf8_finder_at_9_log_at_10", asUtf8, 9}, BodyCase{"utf8_finder_at_8_log_at_9", asUtf8, 8},
        BodyCase{"utf8_finder_at_10", asUtf8, 10},
        BodyCase{"utf16le_finder_at_9_log_at_10", [](const QString &t) { return asUtf16(t, false); }, 9},
        BodyCase{"utf16le_finder_at_8_log_at_9", [](const QString &t) { return asUtf16(t, false); }, 8},
        BodyCase{"utf16le_finder_at_10", [](const QString &t) { return asUtf16(t, false); }, 10},
        BodyCase{"utf16be_finder_at_9_log_at_10", [](const QString &t) { return asUtf16(t, true); }, 9},
        BodyCase{"utf16be_finder_at_8_log_at_9", [](const QString &t) { return asUtf16(t, true); }, 8},
        BodyCase{"utf16be_finder_at_10", [](const QString &t) { return asUtf16(t, true); }, 10}),
    CaseName());

// Contents in which something the pass must see whole (a line break, a CR LF pair, a NUL, a multi-byte
// character, a log start, the finder tag, a byte-order mark) is split between two reads: every read size
// from one byte on puts each of them across a boundary somewhere.
struct BoundaryCase
{
    const char *name;
    QByteArray bytes;
};
FUNDTAGE_PRINT_CASE_BY_NAME(BoundaryCase)

class ReadBoundaries : public ::testing::TestWithParam<BoundaryCase>
{
};

QStringList exportLines()
{
    QStringList lines = gpx::header(u"  <name>Fünf € Funde 😀</name>"_qs);
    lines << gpx::log(u"2024-05-01T10:00:00Z"_qs) << gpx::log(u"2024-05-02T10:00:00Z"_qs, u"Write note"_qs)
          << u"    <groundspeak:log id=\"9\">"_qs << gpx::log(u"2024-05-03T10:00:00Z"_qs);
    return lines;
}

// What the pass gives, as text: the line count, the third line, the finder line, the log starts and how many
// end their line, each counted find's date and finder line, and the line the scan fails at.
QStringList passed(const ExportLines &file)
{
    QStringList out{QString::number(file.lineCount()), QString::number(file.finderLine()),
                    QString::number(file.logStarts()), QString::number(file.ownLineLogStarts()),
                    QString::number(file.typeLineBeyondEnd())};
    if (file.lineCount() >= 3)
        out << file.thirdLine();
    if (file.finderLine() >= 0)
        out << file.finderLineText();
    for (const ExportLines::Find &find : file.finds())
        out << file.dateText(find.date) << (find.finder >= 0 ? file.logFinderLine(find.finder) : u"-"_qs);
    return out;
}

// The same by the plain rules, from every line of the whole decoded text.
QStringList plainRules(const QByteArray &bytes)
{
    const QStringList lines = referenceLines(bytes);
    const auto n = lines.size();
    qsizetype finder = -1, starts = 0, ownLine = 0, beyond = -1;
    QStringList finds;
    for (qsizetype i = 10; i < n; ++i) {
        if (finder < 0 && lines[i].contains(u"<groundspeak:finder"))
            finder = i;
        const qsizetype at = lines[i].indexOf(u"<groundspeak:log id");
        if (at < 0)
            continue;
        ++starts;
        const qsizetype close = lines[i].indexOf(u'>', at);
        const QString after = lines[i].mid(close + 1);
        if (close >= 0 &&
            std::all_of(after.begin(), after.end(), [](QChar c) { return c == u' ' || c == u'\t'; }))
            ++ownLine;
        if (i + 2 >= n) {
            if (beyond < 0)
                beyond = i + 2;
            continue;
        }
        const QString &type = lines[i + 2];
        const bool counted = type.contains(u"<groundspeak:type>Found it</groundspeak:type>") ||
                             type.contains(u"<groundspeak:type>Attended</groundspeak:type>") ||
                             type.contains(u"<groundspeak:type>Webcam Photo Taken</groundspeak:type>");
        const qsizetype tag = lines[i + 1].indexOf(u"<groundspeak:date>");
        if (!counted || tag < 0)
            continue;
        const QString date = lines[i + 1].mid(tag + 18);
        finds << date.left(std::max<qsizetype>(date.indexOf(u'T'), 0));
        finds << (i + 3 < n && lines[i + 3].contains(u"<groundspeak:finder") ? lines[i + 3] : u"-"_qs);
    }
    QStringList out{QString::number(n), QString::number(finder), QString::number(starts),
                    QString::number(ownLine), QString::number(beyond)};
    if (n >= 3)
        out << lines[2];
    if (finder >= 0)
        out << lines[finder];
    return out + finds;
}

TEST_P(ReadBoundaries, GiveWhatOneReadGives)
{
    const QByteArray &bytes = GetParam().bytes;
    const QStringList expected = plainRules(bytes);
    const auto encoding = ExportLines::fromBytes(bytes).file().encoding();
    for (const auto path : {TextSearch::Path::Best, TextSearch::Path::Sse2, TextSearch::Path::Portable}) {
        TextSearch::force(path);
        for (qsizetype readSize = 1; readSize <= bytes.size(); ++readSize) {
            ReadOptions options;
            options.readSize = readSize;
            const ExportLines file = ExportLines::fromBytes(bytes, options);
            const std::string where =
                "read size " + std::to_string(readSize) + ", search path " + std::to_string(int(path));
            ASSERT_EQ(file.file().encoding(), encoding) << where;
            ASSERT_EQ(passed(file), expected) << where;
        }
    }
    TextSearch::force(TextSearch::Path::Best);
}

QByteArray joined(const char *separator)
{
    return exportLines().join(QString::fromLatin1(separator)).toUtf8();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadBoundaries,
    ::testing::Values(
        BoundaryCase{"lf", joined("\n")}, BoundaryCase{"crlf", joined("\r\n")},
        BoundaryCase{"cr", joined("\r")}, BoundaryCase{"lf_cr", joined("\n\r")},
        BoundaryCase{"utf8_bom", "\xEF\xBB\xBF" + joined("\r\n")},
        BoundaryCase{"nul_in_a_log", joined("\n").replace("2024-05-02", QByteArray("2024\0", 5))},
        BoundaryCase{"windows1252_at_the_end", joined("\r\n") + "\r\n\xF6"},
        BoundaryCase{"utf8_cut_at_the_end", joined("\n") + "\n\xE2\x82"},
        BoundaryCase{"utf16le", asUtf16(exportLines().join(u"\r\n"_qs), false)},
        BoundaryCase{"utf16be", asUtf16(exportLines().join(u"\n"_qs), true)},
        // The log start on the second last line: the scan fails at its type line.
        BoundaryCase{"log_start_near_the_end", joined("\n") + "\n<groundspeak:log id=\"7\">\nx"}),
    CaseName());

// A ZIP archive is read through its one member that ends in ".gpx" but not in "-wpts.gpx"; anything else is
// an error that names what the archive holds.
struct ArchiveCase
{
    const char *name;
    std::function<QByteArray(const QByteArray &gpx)> archive;
    const char *error; // a part of the message, or null when the member is read
};
FUNDTAGE_PRINT_CASE_BY_NAME(ArchiveCase)

class ArchiveTest : public ::testing::TestWithParam<ArchiveCase>
{
};

TEST_P(ArchiveTest, ReadsTheOneMemberOrNamesWhatItHolds)
{
    const QByteArray gpx = gpx::bytes(gpx::header() << gpx::log(u"2024-05-01T10:00:00Z"_qs));
    const TempFile file(GetParam().archive(gpx));
    try {
        ReadOptions options;
        options.readSize = 4096;
        const ExportLines loaded = ExportLines::load(file.path(), options);
        ASSERT_EQ(GetParam().error, nullptr) << "no error";
        EXPECT_EQ(passed(loaded), passed(ExportLines::fromBytes(gpx)));
    } catch (const RunError &e) {
        ASSERT_NE(GetParam().error, nullptr) << e.what();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().error))) << e.what();
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(file.path()))) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ArchiveTest,
    ::testing::Values(
        ArchiveCase{"member_beside_waypoints_and_text",
                    [](const QByteArray &g) {
                        return zipArchive({{u"1234-wpts.gpx"_qs, "<wpt/>"},
                                           {u"1234.gpx"_qs, g},
                                           {u"liesmich.txt"_qs, "x"}});
                    },
                    nullptr},
        ArchiveCase{"letter_case_aside",
                    [](const QByteArray &g) {
                        return zipArchive({{u"FUNDE.GPX"_qs, g}});
                    },
                    nullptr},
        // Larger than one read of the loader and of the archive's own buffer.
        ArchiveCase{"member_of_many_reads",
                    [](const QByteArray &g) {
                        QByteArray big = g;
                        big.append(QByteArray(300000, ' '));
                        return zipArchive({{u"funde.gpx"_qs, big}});
                    },
                    nullptr},
        ArchiveCase{"only_waypoints",
                    [](const QByteArray &) {
                        return zipArchive({{u"1234-WPTS.gpx"_qs, "<wpt/>"}, {u"a.txt"_qs, "x"}});
                    },
                    "sondern: „1234-WPTS.gpx“, „a.txt“"},
        ArchiveCase{"empty_archive", [](const QByteArray &) { return zipArchive({}); }, "sondern: nichts"},
        ArchiveCase{"two_members",
                    [](const QByteArray &g) {
                        return zipArchive({{u"a.gpx"_qs, g}, {u"b.gpx"_qs, g}});
                    },
                    "enthält 2 GPX-Dateien"},
        ArchiveCase{"damaged",
                    [](const QByteArray &g) {
                        QByteArray zip = zipArchive({{u"funde.gpx"_qs, g}});
                        return zip.left(zip.size() / 2);
                    },
                    "beschädigt"},
        ArchiveCase{"encrypted",
                    [](const QByteArray &g) {
                        return zipArchive({{u"funde.gpx"_qs, g}}, "zip:encryption=zipcrypt");
                    },
                    "„funde.gpx“ im ZIP-Archiv"}),
    CaseName());

TEST(TextFileLoad, NamesTheFileAndTheReason)
{
    const QString missing = QDir::temp().filePath(QStringLiteral("fundtage-does-not-exist.gpx"));
    struct Case
    {
        QString path;
        const char *reason;
    };
    for (const Case &c : {Case{missing, "existiert nicht"}, Case{QDir::tempPath(), "Ordner"}}) {
        try {
            ExportLines::load(c.path);
            ADD_FAILURE() << "no error for " << c.path.toStdString();
        } catch (const RunError &e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(c.path))) << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1StringView(c.reason))) << e.what();
            EXPECT_TRUE(e.message().startsWith(u"Die Datei")) << e.what();
        }
    }
}

TEST(TextFileLoad, ReadsTheFileFromDisk)
{
    const TempFile file(B("\xEF\xBB\xBFl1\r\nl2\r\nl3\r\n"));
    const ExportLines loaded = ExportLines::load(file.path());
    EXPECT_EQ(loaded.lineCount(), 3);
    EXPECT_EQ(loaded.thirdLine(), u"l3"_qs);
    EXPECT_EQ(loaded.file().path(), file.path());
}

} // namespace
