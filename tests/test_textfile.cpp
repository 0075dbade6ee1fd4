#include "GpxFixture.h"
#include "TestSupport.h"
#include "platform/RunError.h"
#include "platform/TextFile.h"

#include <QDir>          // for QDir
#include <QFile>         // for QFile
#include <QProcess>      // for QProcess
#include <QStringList>   // for QStringList
#include <QTemporaryDir> // for QTemporaryDir

#include <gtest/gtest.h>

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
    const TextFile file = TextFile::fromBytes(GetParam().bytes);
    EXPECT_EQ(file.lineCount(), GetParam().lineCount);
    if (file.lineCount() >= 3) {
        EXPECT_EQ(file.line(2), GetParam().third);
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
        LoadCase{"utf16_lone_surrogate_kept",
                 B("\xFF\xFE\n\0\n\0\x00\xD8"
                   "a\0"),
                 3, QString(QChar(0xD800)) + u'a'}),
    CaseName());

// What the scan can reach: the finder line and the two lines after every log start from position 10 on.
TEST(TextFileKeeps, TheLinesTheScanCanReach)
{
    QStringList lines = gpx::header();
    lines[5] = u"<groundspeak:log id=\"0\"> <groundspeak:finder id=\"0\">"_qs; // in the header: neither
    lines << u"a"_qs << gpx::finderLine(u"1"_qs, u"Erster"_qs) << u"<groundspeak:log id=\"1\">"_qs
          << u"<groundspeak:log id=\"2\">"_qs << u"d"_qs << u"e"_qs
          << gpx::finderLine(u"2"_qs, u"Zweiter"_qs);
    const TempFile onDisk(gpx::bytes(lines));
    const TextFile file = TextFile::load(onDisk.path());
    EXPECT_EQ(file.lineCount(), 17);
    EXPECT_EQ(file.finderLine(), 11);
    EXPECT_EQ(file.logStarts(), (std::vector<qsizetype>{12, 13}));
    for (const qsizetype i : {2, 11, 13, 14, 15})
        EXPECT_EQ(file.line(i), lines[i]) << i;
    try {
        file.line(17);
        ADD_FAILURE() << "no error past the last line";
    } catch (const RunError &e) {
        EXPECT_TRUE(e.message().contains(u"Zeile 18")) << e.what();
    }
}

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

TEST_P(ReadBoundaries, GiveWhatOneReadGives)
{
    const QByteArray &bytes = GetParam().bytes;
    const QStringList lines = referenceLines(bytes);
    std::vector<qsizetype> logStarts;
    qsizetype finder = -1;
    for (qsizetype i = 10; i < lines.size(); ++i) {
        if (lines[i].contains(u"<groundspeak:log id"))
            logStarts.push_back(i);
        if (finder < 0 && lines[i].contains(u"<groundspeak:finder"))
            finder = i;
    }
    const auto encoding = TextFile::fromBytes(bytes).encoding();
    for (const auto path : {TextSearch::Path::Best, TextSearch::Path::Sse2, TextSearch::Path::Portable}) {
        TextSearch::force(path);
        for (qsizetype readSize = 1; readSize <= bytes.size(); ++readSize) {
            const TextFile file = TextFile::fromBytes(bytes, readSize);
            const std::string where =
                "read size " + std::to_string(readSize) + ", search path " + std::to_string(int(path));
            ASSERT_EQ(file.lineCount(), lines.size()) << where;
            ASSERT_EQ(file.encoding(), encoding) << where;
            ASSERT_EQ(file.finderLine(), finder) << where;
            ASSERT_EQ(file.logStarts(), logStarts) << where;
            if (lines.size() > 2) {
                ASSERT_EQ(file.line(2), lines[2]) << where;
            }
            if (finder >= 0) {
                ASSERT_EQ(file.line(finder), lines[finder]) << where;
            }
            for (const qsizetype i : logStarts) {
                for (const qsizetype k : {i + 1, i + 2}) {
                    if (k < lines.size()) {
                        ASSERT_EQ(file.line(k), lines[k]) << where << ", line " << k;
                    }
                }
            }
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
        BoundaryCase{"utf16le",
                     QByteArray("\xFF\xFE") +
                         QByteArray(reinterpret_cast<const char *>(exportLines().join(u"\r\n"_qs).utf16()),
                                    exportLines().join(u"\r\n"_qs).size() * 2)}),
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
        const TextFile loaded = TextFile::load(file.path(), 4096);
        ASSERT_EQ(GetParam().error, nullptr) << "no error";
        const TextFile direct = TextFile::fromBytes(gpx);
        EXPECT_EQ(loaded.lineCount(), direct.lineCount());
        EXPECT_EQ(loaded.logStarts(), direct.logStarts());
        EXPECT_EQ(loaded.line(2), direct.line(2));
        EXPECT_EQ(loaded.line(12), direct.line(12));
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
            TextFile::load(c.path);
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
    const TextFile loaded = TextFile::load(file.path());
    EXPECT_EQ(loaded.lineCount(), 3);
    EXPECT_EQ(loaded.line(2), u"l3"_qs);
    EXPECT_EQ(loaded.path(), file.path());
}

} // namespace
