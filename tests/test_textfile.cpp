#include "GpxFixture.h"
#include "TestSupport.h"
#include "analysis/ExportLines.h"
#include "platform/ByteSearch.h"
#include "platform/ByteSource.h"
#include "platform/LineRules.h"
#include "platform/ReadAhead.h"
#include "platform/RunError.h"
#include "platform/TextDecoding.h"
#include "platform/TextFile.h"
#include "platform/ZipMember.h"

#include <QDir>          // for QDir
#include <QFile>         // for QFile
#include <QProcess>      // for QProcess
#include <QStringList>   // for QStringList
#include <QTemporaryDir> // for QTemporaryDir

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <span>
#include <thread>

#include <sys/resource.h>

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
    ExportLines file = ExportLines::fromBytes(GetParam().bytes);
    EXPECT_EQ(file.lineCount(), GetParam().lineCount);
    if (file.lineCount() >= 3) {
        EXPECT_EQ(file.thirdLine(), GetParam().third);
        // Taken, it is decoded in its own memory, in the encoding the file has.
        EXPECT_EQ(file.takeThirdLine(), GetParam().third);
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

struct InPlaceCase
{
    const char *name;
    QByteArray bytes;
};
FUNDTAGE_PRINT_CASE_BY_NAME(InPlaceCase)

class DecodeInPlace : public ::testing::TestWithParam<InPlaceCase>
{
};

// Decoded in the memory that holds its bytes, a text is what it is decoded from a copy: in both encodings,
// however far the text's units come up to the bytes still to be read.
TEST_P(DecodeInPlace, GivesWhatDecodingACopyGives)
{
    const QByteArray &bytes = GetParam().bytes;
    EXPECT_EQ(heldForDecoding(holdForDecoding(bytes)), bytes);
    EXPECT_EQ(fromUtf8InPlace(holdForDecoding(bytes)), fromUtf8(bytes));
    EXPECT_EQ(fromWindows1252InPlace(holdForDecoding(bytes)), fromWindows1252(bytes));
}

QByteArray everyByte()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeInPlace,
    ::testing::Values(
        InPlaceCase{"empty", QByteArray()}, InPlaceCase{"one_byte", B("x")},
        InPlaceCase{"ascii", B("<name>PQ 1</name>")},
        InPlaceCase{"two_and_three_byte_sequences", B("J\xC3\xB6rg \xE2\x82\xAC")},
        InPlaceCase{"four_byte_sequences_only", B("\xF0\x9F\x98\x80\xF0\x9F\x98\x81")},
        InPlaceCase{"broken_sequences", B("A\xE2\x82"
                                          "B\xF0\x9F\xC3\xFF\x80\xED\xA0\x80")},
        InPlaceCase{"sequence_cut_at_the_end", B("ab\xF0\x9F\x98")},
        InPlaceCase{"windows1252_bytes", B("J\xF6rg \x80 \x81\x8D\x8F\x90\x9D")},
        InPlaceCase{"every_byte", everyByte()},
        // Where the units written come nearest the bytes still to be read: ASCII up to the last byte, and a
        // four-byte sequence whose two units are written once its last byte is read.
        InPlaceCase{"long_ascii_ending_in_a_four_byte_sequence",
                    QByteArray(100000, 'x') + B("\xF0\x9F\x98\x80")},
        InPlaceCase{"long_text_of_multi_byte_characters",
                    B("\xC3\xB6\xE2\x82\xAC\xF0\x9F\x98\x80").repeated(20000)}),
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
    const bool body = at + 1 >= kFirstBodyLine;
    EXPECT_EQ(file.finderLine(), at >= kFirstBodyLine ? at : -1);
    EXPECT_EQ(file.logStarts(), body ? 1 : 0);
    ASSERT_EQ(file.finds().size(), body ? 1u : 0u);
    if (at >= kFirstBodyLine) {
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
    // On the calling thread alone and read ahead on a second one.
    for (const auto sources : {ReadAhead::Sources::RegularFiles, ReadAhead::Sources::Every}) {
        ReadAhead::force(sources);
        for (const auto path : {TextSearch::Path::Best, TextSearch::Path::Sse2, TextSearch::Path::Portable}) {
            TextSearch::force(path);
            for (qsizetype readSize = 1; readSize <= bytes.size(); ++readSize) {
                ReadOptions options;
                options.readSize = readSize;
                const ExportLines file = ExportLines::fromBytes(bytes, options);
                const std::string where = "read size " + std::to_string(readSize) + ", search path " +
                                          std::to_string(int(path)) + ", sources " +
                                          std::to_string(int(sources));
                ASSERT_EQ(file.file().encoding(), encoding) << where;
                ASSERT_EQ(passed(file), expected) << where;
            }
        }
    }
    TextSearch::force(TextSearch::Path::Best);
    ReadAhead::force(ReadAhead::Sources::RegularFiles);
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
        BoundaryCase{"utf16_unpaired_surrogates",
                     asUtf16(exportLines().join(u"\n"_qs).replace(u"Hans"_qs, u"H\xD83Dn\xDC00"_qs), false)},
        BoundaryCase{"utf8_bom_broken_sequences",
                     "\xEF\xBB\xBF" + joined("\n").replace("Hans", "H\xE2\x82n\xF0\x9F\x98s\xED\xA0")},
        // After the mark, U+FEFF is a character: in front of the third line, in a log start, in a date.
        BoundaryCase{"utf8_bom_then_feff_characters",
                     "\xEF\xBB\xBF" +
                         joined("\n")
                             .replace("  <name>", "\xEF\xBB\xBF<name>")
                             .replace("<groundspeak:log id=\"9", "<gr\xEF\xBB\xBFoundspeak:log id=\"9")
                             .replace("2024-05-03", "2024\xEF\xBB\xBF-05-03")},
        // The log start on the second last line: the scan fails at its type line.
        BoundaryCase{"log_start_near_the_end", joined("\n") + "\n<groundspeak:log id=\"7\">\nx"}),
    CaseName());

// `prefix`, then `filler` over and over up to `size` bytes in all, then `suffix`; counts what is read.
class EndlessSource : public ByteSource
{
public:
    EndlessSource(QByteArray prefix, char filler, qint64 size, QByteArray suffix = {})
        : m_prefix(std::move(prefix)), m_filler(filler), m_size(size), m_suffix(std::move(suffix))
    {
    }
    qsizetype read(char *buffer, qsizetype size) override
    {
        qsizetype n = 0;
        for (; n < size && m_read < m_prefix.size(); ++n)
            buffer[n] = m_prefix[qsizetype(m_read++)];
        const qsizetype fill = qsizetype(std::clamp<qint64>(m_size - m_read, 0, size - n));
        std::memset(buffer + n, m_filler, size_t(fill));
        n += fill;
        m_read += fill;
        for (; n < size && m_read - m_size < m_suffix.size(); ++n)
            buffer[n] = m_suffix[qsizetype(m_read++ - m_size)];
        return n;
    }
    qint64 bytesRead() const { return m_read; }

private:
    QByteArray m_prefix;
    char m_filler;
    qint64 m_size;
    QByteArray m_suffix;
    qint64 m_read = 0;
};

// A ZIP archive is read through its one member that ends in ".gpx" but not in "-wpts.gpx"; anything else is
// an error that names what the archive holds. From a file and through a pipe, as from standard input, alike.
struct ArchiveCase
{
    const char *name;
    std::function<QByteArray(const QByteArray &gpx)> archive;
    const char *error; // a part of the message, or null when the member is read
};
FUNDTAGE_PRINT_CASE_BY_NAME(ArchiveCase)

// The member's name "funde.gpx" as "other.txt", in the central directory or in the local header.
QByteArray renamed(QByteArray zip, bool inCentralDirectory)
{
    const qsizetype at = zip.indexOf("funde.gpx", inCentralDirectory ? zip.indexOf("PK\x01\x02") : 0);
    return zip.replace(at, 9, "other.txt");
}

QByteArray withLe32(QByteArray zip, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        zip[at + i] = char(value >> (8 * i));
    return zip;
}

class ArchiveTest : public ::testing::TestWithParam<ArchiveCase>
{
};

TEST_P(ArchiveTest, ReadsTheOneMemberOrNamesWhatItHolds)
{
    const QByteArray gpx = gpx::bytes(gpx::header() << gpx::log(u"2024-05-01T10:00:00Z"_qs));
    const QByteArray zip = GetParam().archive(gpx);
    const TempFile file(zip);
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "through a pipe" : "from a file");
        try {
            ReadOptions options;
            options.readSize = 4096;
            EndlessSource stream(zip, '\0', zip.size());
            const ExportLines loaded = pipe ? ExportLines::fromSource(stream, file.path(), options)
                                            : ExportLines::load(file.path(), options);
            ASSERT_EQ(GetParam().error, nullptr) << "no error";
            EXPECT_EQ(passed(loaded), passed(ExportLines::fromBytes(gpx)));
        } catch (const RunError &e) {
            ASSERT_NE(GetParam().error, nullptr) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().error))) << e.what();
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(file.path()))) << e.what();
        }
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
                    "es enthält „1234-WPTS.gpx“, „a.txt“."},
        ArchiveCase{"empty_archive", [](const QByteArray &) { return zipArchive({}); }, "es enthält nichts."},
        ArchiveCase{"two_members",
                    [](const QByteArray &g) {
                        return zipArchive({{u"a.gpx"_qs, g}, {u"b.gpx"_qs, g}});
                    },
                    "enthält 2 GPX-Dateien"},
        // The text of the first member ends at its NUL; the second member is still counted.
        ArchiveCase{
            "nul_in_the_first_of_two_members",
            [](const QByteArray &g) {
                return zipArchive({{u"a.gpx"_qs, g + '\0' + QByteArray(300000, 'x')}, {u"b.gpx"_qs, g}});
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
                    "„funde.gpx“ im ZIP-Archiv"},
        // The central directory says what the archive holds; a local header that names its entry otherwise
        // makes the archive damaged, whichever of the two names the member.
        ArchiveCase{"central_name_differs_from_local",
                    [](const QByteArray &g) {
                        return renamed(zipArchive({{u"funde.gpx"_qs, g}}), true);
                    },
                    "Inhaltsverzeichnis und Dateikopf widersprechen sich"},
        ArchiveCase{"local_name_differs_from_central",
                    [](const QByteArray &g) {
                        return renamed(zipArchive({{u"funde.gpx"_qs, g}}), false);
                    },
                    "Inhaltsverzeichnis und Dateikopf widersprechen sich"},
        // A symbolic link is known by its mode in the central directory; its local header looks like a
        // file's.
        ArchiveCase{"symlink_beside_the_member",
                    [](const QByteArray &g) {
                        return zipArchive({{u"verweis.gpx"_qs, {}, u"funde.gpx"_qs}, {u"funde.gpx"_qs, g}});
                    },
                    nullptr},
        // The end record may be followed by a comment of up to 65,535 bytes.
        ArchiveCase{"comment_longer_than_16_kib",
                    [](const QByteArray &g) {
                        QByteArray zip = zipArchive({{u"funde.gpx"_qs, g}});
                        constexpr int kComment = 20000;
                        zip[zip.size() - 2] = char(kComment & 0xFF);
                        zip[zip.size() - 1] = char(kComment >> 8);
                        return zip + QByteArray(kComment, 'c');
                    },
                    nullptr},
        // Its second half lost, with the end record intact: the member it no longer lists is not taken for
        // the only one.
        ArchiveCase{"central_directory_without_its_second_entry",
                    [](const QByteArray &g) {
                        QByteArray zip = zipArchive({{u"liesmich.txt"_qs, "x"}, {u"funde.gpx"_qs, g}});
                        const qsizetype first = zip.indexOf("PK\x01\x02");
                        const qsizetype second = zip.indexOf("PK\x01\x02", first + 4);
                        zip = zip.left(second) + zip.mid(zip.lastIndexOf("PK\x05\x06"));
                        return withLe32(zip, zip.size() - 22 + 12, quint32(second - first));
                    },
                    "Sein Inhaltsverzeichnis am Ende ist beschädigt"},
        // A folder by its Unix mode in the central directory, with a member's name and content.
        ArchiveCase{"folder_beside_the_member",
                    [](const QByteArray &g) {
                        QByteArray zip = zipArchive({{u"alt.gpx"_qs, g}, {u"funde.gpx"_qs, g}});
                        const qsizetype central = zip.indexOf("PK\x01\x02");
                        zip[central + 5] = 3; // made on Unix
                        return withLe32(zip, central + 38, quint32(040755) << 16);
                    },
                    nullptr},
        // Past 4 GiB the local header's place is in the entry's zip64 field.
        ArchiveCase{"local_header_placed_by_zip64_field",
                    [](const QByteArray &g) {
                        QByteArray zip = zipArchive({{u"funde.gpx"_qs, g}});
                        const qsizetype central = zip.indexOf("PK\x01\x02");
                        const auto le16 = [&](qsizetype at) {
                            return uchar(zip[at]) | uchar(zip[at + 1]) << 8;
                        };
                        const int extra = le16(central + 30);
                        zip.insert(central + 46 + le16(central + 28) + extra,
                                   QByteArray("\x01\0\x08\0", 4) + QByteArray(8, '\0'));
                        zip[central + 30] = char(extra + 12);
                        zip[central + 31] = char((extra + 12) >> 8);
                        zip = withLe32(zip, central + 42, 0xFFFFFFFF);
                        const qsizetype end = zip.size() - 22;
                        return withLe32(zip, end + 12, quint32(zip.size() - 22 - central));
                    },
                    nullptr}),
    CaseName());

// An archive through a pipe is copied to an unnamed file in the folder for temporary files (TMPDIR), which
// leaves nothing there; where the copy cannot be made, the message says why.
struct SpoolCase
{
    const char *name;
    const char *folder; // under the test's own temporary folder
    rlim_t largestFile; // the limit on a file's size, as `ulimit -f` sets it
    const char *error;  // a part of the message, or null when the member is read
};
FUNDTAGE_PRINT_CASE_BY_NAME(SpoolCase)

class SpoolTest : public ::testing::TestWithParam<SpoolCase>
{
};

TEST_P(SpoolTest, CopiesThePipeOrSaysWhy)
{
    const QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const bool folderSet = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray oldFolder = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.filePath(QString::fromUtf8(GetParam().folder)).toUtf8());
    struct rlimit oldLimit;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    struct rlimit limit = oldLimit;
    limit.rlim_cur = std::min(GetParam().largestFile, oldLimit.rlim_max);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &limit);

    const QByteArray gpx = gpx::bytes(gpx::header() << gpx::log(u"2024-05-01T10:00:00Z"_qs));
    // Stored, so that the archive is as large as its member, which is larger than a read of the copy.
    const QByteArray zip =
        zipArchive({{u"funde.gpx"_qs, gpx + QByteArray(3 << 20, ' ')}}, "zip:compression=store");
    EndlessSource stream(zip, '\0', zip.size());
    QString error;
    try {
        const ExportLines loaded = ExportLines::fromSource(stream, u"-"_qs);
        EXPECT_EQ(loaded.lineCount(), ExportLines::fromBytes(gpx).lineCount());
    } catch (const RunError &e) {
        error = e.message();
    }
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldSignal);
    if (folderSet)
        qputenv("TMPDIR", oldFolder);
    else
        qunsetenv("TMPDIR");

    if (GetParam().error) {
        EXPECT_TRUE(error.startsWith(u"Die Datei „-“ kann nicht gelesen werden")) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().error))) << error.toStdString();
    } else {
        EXPECT_EQ(error, QString());
    }
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpoolTest,
    ::testing::Values(SpoolCase{"copied", "", RLIM_INFINITY, nullptr},
                      SpoolCase{"no_room_left", "", 1 << 20, "nicht genug Platz frei"},
                      SpoolCase{"folder_missing", "fehlt", RLIM_INFINITY,
                                "/fehlt“ zwischengespeichert, doch diesen Ordner gibt es nicht"}),
    CaseName());

// libarchive's functions come from the module fundtage-zip, loaded when the first archive is read. A module
// that is missing, is no library or lacks the entry of this version ends the run with a message that names
// it; the next archive, with the module where it belongs, is read all the same.
struct ZipModuleCase
{
    const char *name;
    QString module;     // the file named as the module
    const char *reason; // what the message says after naming the module
};
FUNDTAGE_PRINT_CASE_BY_NAME(ZipModuleCase)

class ZipModuleTest : public ::testing::TestWithParam<ZipModuleCase>
{
};

TEST_P(ZipModuleTest, RefusesEveryArchiveUntilTheModuleIsBack)
{
    struct InstalledModuleAgain
    {
        ~InstalledModuleAgain() { useZipMemberModule(QString()); }
    } installedAgain;
    const QByteArray gpx = gpx::bytes(gpx::header() << gpx::log(u"2024-05-01T10:00:00Z"_qs));
    const TempFile file(zipArchive({{u"funde.gpx"_qs, gpx}}));
    useZipMemberModule(GetParam().module);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            ExportLines::load(file.path());
            ADD_FAILURE() << "read without its module";
        } catch (const RunError &e) {
            EXPECT_TRUE(e.message().startsWith(u"ZIP-Archive lassen sich nicht lesen: das Modul „"_qs +
                                               QDir::toNativeSeparators(GetParam().module) +
                                               u"“, das sie entpackt, "_qs +
                                               QString::fromUtf8(GetParam().reason)))
                << e.what();
        }
    }
    useZipMemberModule(QString());
    EXPECT_EQ(passed(ExportLines::load(file.path())), passed(ExportLines::fromBytes(gpx)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZipModuleTest,
    ::testing::Values(ZipModuleCase{"missing", QStringLiteral(FUNDTAGE_TEST_DATA "/fehlt/fundtage-zip.so"),
                                    "fehlt; das Programm ist nicht vollständig installiert."},
                      ZipModuleCase{"no_library", QStringLiteral(FUNDTAGE_TEST_DATA "/finds.gpx"),
                                    "lässt sich nicht laden: "},
                      ZipModuleCase{"library_without_the_entry", QStringLiteral(FUNDTAGE_OTHER_LIBRARY),
                                    "gehört zu einer anderen Version des Programms."}),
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

// The first NUL ends the text, and reading stops there unless the bytes after it still decide how a line
// handed over is decoded: without a byte-order mark, a line with non-ASCII bytes before the NUL reads as
// UTF-8 only if everything is valid UTF-8.
struct NulCase
{
    const char *name;
    QByteArray before; // the text before the NUL
    char filler;       // what follows it, endlessly
    bool readsOn;
    QString third;
    TextFile::Encoding encoding;
};
FUNDTAGE_PRINT_CASE_BY_NAME(NulCase)

class NulEndsTheRead : public ::testing::TestWithParam<NulCase>
{
};

// Read ahead, the encoding is still decided by the bytes up to where the pass stopped, not by those the
// reading thread has read beyond.
TEST_P(NulEndsTheRead, UnlessTheEncodingIsOpen)
{
    for (const auto sources : {ReadAhead::Sources::RegularFiles, ReadAhead::Sources::Every}) {
        ReadAhead::force(sources);
        constexpr qint64 kSize = qint64(64) << 20;
        EndlessSource source(GetParam().before + '\0', GetParam().filler, kSize);
        ReadOptions options;
        options.readSize = 4096;
        const ExportLines lines = ExportLines::fromSource(source, u"endlos"_qs, options);
        const int where = int(sources);
        EXPECT_EQ(source.bytesRead() == kSize, GetParam().readsOn)
            << source.bytesRead() << ", sources " << where;
        EXPECT_EQ(lines.lineCount(), 3) << where;
        EXPECT_EQ(lines.thirdLine(), GetParam().third) << where;
        EXPECT_EQ(lines.file().encoding(), GetParam().encoding) << where;
    }
    ReadAhead::force(ReadAhead::Sources::RegularFiles);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NulEndsTheRead,
    ::testing::Values(
        NulCase{"ascii_lines_stop", B("a\nb\nc"), '\xFF', false, u"c"_qs, TextFile::Encoding::Windows1252},
        NulCase{"invalid_utf8_before_stops", B("\xFF\nb\nJ\xC3\xB6rg"), 'x', false,
                QStringLiteral("J\u00C3\u00B6rg"), TextFile::Encoding::Windows1252},
        NulCase{"mark_stops", B("\xEF\xBB\xBF\n\nJ\xC3\xB6rg"), '\xFF', false, oe, TextFile::Encoding::Utf8},
        NulCase{"utf16_stops", B("\xFF\xFE\n\0\n\0J\0\xF6\0\0"), '\xFF', false, u"Jö"_qs,
                TextFile::Encoding::Utf16},
        // The NUL ends the second read: the invalid bytes after it are never read, wherever the reading
        // thread stands.
        NulCase{"ascii_lines_stop_with_their_read", B("a\nb\n") + QByteArray(8187, 'c'), '\xFF', false,
                QString(8187, u'c'), TextFile::Encoding::Utf8},
        // The bytes after the NUL turn the file into Windows-1252, and the first of them decides.
        NulCase{"utf8_line_reads_on_until_invalid", B("\n\nJ\xC3\xB6rg"), '\xFF', false,
                QStringLiteral("J\u00C3\u00B6rg"), TextFile::Encoding::Windows1252},
        NulCase{"utf8_line_reads_on_and_stays_utf8", B("\n\nJ\xC3\xB6rg"), 'x', true, oe,
                TextFile::Encoding::Utf8}),
    CaseName());

TEST(TextFileRead, NulAtTheStartEndsAnEndlessInput)
{
    // /dev/zero: the first read holds the NUL, and nothing is read after it.
    EndlessSource zeros(QByteArray(), '\0', std::numeric_limits<qint64>::max());
    EXPECT_EQ(ExportLines::fromSource(zeros, u"/dev/zero"_qs).lineCount(), 0);
    EXPECT_LE(zeros.bytesRead(), ReadOptions::kReadSize);
}

// The check is asked before every read; once it says so, the load ends with its German message.
TEST(TextFileRead, EndsWhenCancelled)
{
    EndlessSource endless(QByteArray(), '\n', std::numeric_limits<qint64>::max());
    int asked = 0;
    ReadOptions options;
    options.readSize = 1000;
    options.cancelled = [&] { return ++asked == 50; };
    try {
        ExportLines::fromSource(endless, u"/dev/endlos"_qs, options);
        ADD_FAILURE() << "no error";
    } catch (const RunError &e) {
        EXPECT_EQ(e.message(), u"Das Lesen der Datei „/dev/endlos“ wurde abgebrochen."_qs);
    }
    EXPECT_EQ(asked, 50);
    EXPECT_EQ(endless.bytesRead(), 49 * 1000);
}

// LineCount is 32-bit: a file with more lines ends the run with a German message instead of a count that
// wraps. Line breaks by the gigabyte, counted at the speed of the line-break count.
TEST(TextFileRead, MoreLinesThanLineCountHoldsIsAnError)
{
    constexpr qint64 kMost = std::numeric_limits<qint32>::max();
    for (const bool fits : {true, false}) {
        EndlessSource breaks(QByteArray(), '\n', kMost, fits ? QByteArray() : QByteArray("x"));
        try {
            const ExportLines lines = ExportLines::fromSource(breaks, u"viele.gpx"_qs);
            EXPECT_TRUE(fits);
            EXPECT_EQ(lines.lineCount(), kMost);
        } catch (const RunError &e) {
            EXPECT_FALSE(fits) << e.what();
            EXPECT_TRUE(e.message().contains(u"„viele.gpx“ hat mehr als 2147483647 Zeilen")) << e.what();
        }
    }
}

// A regular file whose size changes while it is read (the check before each read changes it) says so, read
// ahead or not.
TEST(TextFileRead, NoticesAFileChangedWhileRead)
{
    const QByteArray content = gpx::bytes(gpx::header() << gpx::log(u"2024-05-01T10:00:00Z"_qs));
    for (const auto sources : {ReadAhead::Sources::RegularFiles, ReadAhead::Sources::None}) {
        ReadAhead::force(sources);
        for (const int change : {0, -100, +100}) {
            const TempFile file(content);
            int asked = 0;
            ReadOptions options;
            options.readSize = 64;
            options.cancelled = [&] {
                if (++asked == 3 && change != 0)
                    QFile::resize(file.path(), content.size() + change);
                return false;
            };
            const ExportLines lines = ExportLines::load(file.path(), options);
            EXPECT_EQ(lines.file().changedWhileRead(), change != 0) << change << ", sources " << int(sources);
        }
    }
    ReadAhead::force(ReadAhead::Sources::RegularFiles);
}

// `bytes`, then the read error of a device that fails at `failAt`.
class FailingSource : public ByteSource
{
public:
    FailingSource(QByteArray bytes, qsizetype failAt) : m_bytes(std::move(bytes)), m_failAt(failAt) {}
    qsizetype read(char *buffer, qsizetype size) override
    {
        if (m_at >= m_failAt) {
            m_failed = true;
            throw RunError::fileRead(u"kaputt.gpx"_qs, u"Ein- oder Ausgabefehler des Geräts"_qs);
        }
        const qsizetype n = std::min({size, m_failAt - m_at, m_bytes.size() - m_at});
        std::memcpy(buffer, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }

    bool failed() const { return m_failed; }

private:
    QByteArray m_bytes;
    qsizetype m_failAt;
    qsizetype m_at = 0;
    std::atomic<bool> m_failed = false;
};

// A read error comes out where the pass meets it: not when the reading thread meets it beyond where the pass
// stops.
struct ReadErrorCase
{
    const char *name;
    QByteArray bytes;
    qsizetype failAt; // in reads of 64 bytes
    bool fails;
    // Whether the pass, read ahead, waits until the reading thread has met the error before it takes the
    // first buffer: the error lies within the ring's reach.
    bool metAhead;
};
FUNDTAGE_PRINT_CASE_BY_NAME(ReadErrorCase)

class ReadError : public ::testing::TestWithParam<ReadErrorCase>
{
};

TEST_P(ReadError, ComesWhereThePassMeetsIt)
{
    for (const auto sources : {ReadAhead::Sources::RegularFiles, ReadAhead::Sources::Every}) {
        ReadAhead::force(sources);
        FailingSource source(GetParam().bytes, GetParam().failAt);
        ReadOptions options;
        options.readSize = 64;
        int asked = 0;
        // Asked once for the first bytes, then before each buffer the reading thread hands over. The thread
        // hands the error on only after the source has thrown it: the pause gives it the time to, so that a
        // pass that took it too early would do so here.
        options.cancelled = [&] {
            if (++asked == 2 && GetParam().metAhead && sources == ReadAhead::Sources::Every) {
                while (!source.failed())
                    std::this_thread::yield();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return false;
        };
        try {
            const ExportLines lines = ExportLines::fromSource(source, u"kaputt.gpx"_qs, options);
            EXPECT_FALSE(GetParam().fails) << "no error, sources " << int(sources);
            EXPECT_EQ(passed(lines), passed(ExportLines::fromBytes(GetParam().bytes))) << int(sources);
        } catch (const RunError &e) {
            EXPECT_TRUE(GetParam().fails) << e.what();
            EXPECT_EQ(
                e.message(),
                RunError::fileRead(u"kaputt.gpx"_qs, u"Ein- oder Ausgabefehler des Geräts"_qs).message());
        }
    }
    ReadAhead::force(ReadAhead::Sources::RegularFiles);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadError,
    ::testing::Values(
        ReadErrorCase{"in_the_text", joined("\n"), 1000, true, false},
        ReadErrorCase{"after_the_first_bytes", joined("\n"), 64, true, false},
        // The NUL in the third read: the pass stops after it and never meets the error in the fourth.
        ReadErrorCase{"after_a_nul_that_ends_ascii_text",
                      B("a\nb\n") + QByteArray(160, 'c') + '\0' + QByteArray(4000, 'x'), 192, false, true},
        // Non-ASCII bytes handed over: the bytes after the NUL still decide their encoding.
        ReadErrorCase{"after_a_nul_while_the_encoding_is_open",
                      B("a\nb\nJ\xC3\xB6rg") + QByteArray(160, 'c') + '\0' + QByteArray(4000, 'x'), 192, true,
                      true}),
    CaseName());

// Rules that run out of memory at a line, as those keeping the lines of a huge file do.
class ExhaustingRules : public LineRules
{
public:
    explicit ExhaustingRules(qsizetype exhaustedAt) : m_exhaustedAt(exhaustedAt) {}
    qsizetype firstSearchedLine() const override { return 0; }
    std::span<const Needle> needles() const override { return {}; }
    bool wantsLine(qsizetype) const override { return true; }
    void takeLine(qsizetype line, QByteArrayView) override
    {
        if (line == m_exhaustedAt)
            throw std::bad_alloc();
    }

private:
    qsizetype m_exhaustedAt;
};

// The pass ends with an error while the reading thread is ahead of it: the thread is stopped and waited for
// before the source goes away.
TEST(TextFileRead, AnErrorOfThePassStopsTheReadingThread)
{
    ReadAhead::force(ReadAhead::Sources::Every);
    for (const bool cancel : {true, false}) {
        EndlessSource endless(QByteArray(), '\n', std::numeric_limits<qint64>::max());
        int asked = 0;
        ReadOptions options;
        options.readSize = 1000;
        options.cancelled = [&] { return cancel && ++asked == 50; };
        ExhaustingRules rules(cancel ? std::numeric_limits<qsizetype>::max() : 20000);
        try {
            TextFile::fromSource(endless, u"/dev/endlos"_qs, rules, options);
            ADD_FAILURE() << "no error";
        } catch (const RunError &e) {
            EXPECT_TRUE(cancel) << e.what();
            EXPECT_EQ(e.message(), u"Das Lesen der Datei „/dev/endlos“ wurde abgebrochen."_qs);
            EXPECT_EQ(asked, 50);
        } catch (const std::bad_alloc &) {
            EXPECT_FALSE(cancel);
        }
    }
    ReadAhead::force(ReadAhead::Sources::RegularFiles);
}

} // namespace
