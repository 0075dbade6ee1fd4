#include "TestSupport.h"
#include "analysis/Global_Unit.h"
#include "analysis/ReportView.h"
#include "platform/FileName.h"
#include "platform/RunError.h"

#include <QByteArray>    // for QByteArray
#include <QDate>         // for QDate
#include <QDir>          // for QDir
#include <QFile>         // for QFile
#include <QJsonDocument> // for QJsonDocument
#include <QJsonObject>   // for QJsonObject
#include <QProcess>      // for QProcess, QProcessEnvironment
#include <QString>       // for QString
#include <QStringList>   // for QStringList
#include <QTemporaryDir> // for QTemporaryDir

#include <gtest/gtest.h>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using Label = RunView::Label;
using Pane = RunView::Pane;

namespace {

// What the window shows when a run has ended, and the error that ended it (null when it completed).
struct Shown
{
    QString lineCount, queryName, finder, findCount, days;
    QStringList dates, perDay, distribution;
    QString error;
};

bool operator==(const Shown &a, const Shown &b)
{
    return a.lineCount == b.lineCount && a.queryName == b.queryName && a.finder == b.finder &&
           a.findCount == b.findCount && a.days == b.days && a.dates == b.dates && a.perDay == b.perDay &&
           a.distribution == b.distribution && a.error == b.error;
}

void PrintTo(const Shown &s, std::ostream *os)
{
    *os << "\n  Zeilen " << s.lineCount.toStdString() << ", PQ \"" << s.queryName.toStdString()
        << "\", Finder \"" << s.finder.toStdString() << "\", Funde " << s.findCount.toStdString() << ", Tage "
        << s.days.toStdString() << "\n  Daten ";
    PrintTo(s.dates, os);
    *os << "\n  pro Tag ";
    PrintTo(s.perDay, os);
    *os << "\n  Verteilung ";
    PrintTo(s.distribution, os);
    *os << "\n  Fehler \"" << s.error.toStdString() << '"';
}

Shown shownBy(const ReportView &view, const QString &error)
{
    return {view.label(Label::lblAnzZeilen), view.label(Label::lblPQ),   view.label(Label::lblFinder),
            view.label(Label::lblAnz),       view.label(Label::lblTage), view.pane(Pane::RichEdit1),
            view.pane(Pane::RichEdit2),      view.pane(Pane::RichEdit3), error};
}

// The run ended before the query name: only the line count is shown.
Shown endedEarly(const QString &lineCount, const QString &error)
{
    return {lineCount, {}, {}, {}, {}, {}, {}, {}, error};
}

// The messages as the run's error type words them; the wording itself is held by the CLI's stored reports.
// What a row decides is which error, with which reason and which numbers.
QString openError(const QString &path, const QString &reason)
{
    return RunError::fileOpen(path, reason).message();
}

// A file of `lines` lines of which line `needed` (counted from 1) was asked for.
QString shortFileError(const QString &path, qsizetype lines, qsizetype needed)
{
    return RunError::index(needed - 1, lines, path).message();
}

// An export as small as the table needs: the ten header lines with the query name on the third, then three
// counted logs on two days and one that does not count; the finder stands in the first log.
QStringList exportLines(const QString &queryName = QStringLiteral("Mühle & mehr"),
                        const QString &finderName = QStringLiteral("Jörg"))
{
    QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"),
                      QStringLiteral("<gpx version=\"1.0\" creator=\"Groundspeak Pocket Query\">"),
                      QStringLiteral("  <name>%1</name>").arg(queryName)};
    while (lines.size() < 10)
        lines.append(QStringLiteral("  <desc>Kopf</desc>"));
    const auto log = [&](const char *date, const char *type, bool finder) {
        lines.append(QStringLiteral("    <groundspeak:log id=\"1\">"));
        lines.append(
            QStringLiteral("      <groundspeak:date>%1</groundspeak:date>").arg(QLatin1StringView(date)));
        lines.append(
            QStringLiteral("      <groundspeak:type>%1</groundspeak:type>").arg(QLatin1StringView(type)));
        if (finder)
            lines.append(QStringLiteral("      <groundspeak:finder id=\"4711\">%1</groundspeak:finder>")
                             .arg(finderName));
        lines.append(QStringLiteral("    </groundspeak:log>"));
    };
    log("2024-04-02T10:00:00Z", "Found it", true);
    log("2024-04-02T12:00:00Z", "Attended", false);
    log("2024-03-30T08:00:00Z", "Webcam Photo Taken", false);
    log("2024-03-29T08:00:00Z", "Didn't find it", false);
    lines.append(QStringLiteral("</gpx>"));
    return lines;
}

QByteArray utf8(const QStringList &lines)
{
    return lines.join(u'\n').toUtf8();
}

// The code units as they are, lone surrogates included.
QByteArray utf16le(const QString &text)
{
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QByteArray utf16be(const QString &text)
{
    QByteArray bytes("\xFE\xFF");
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

// What the export above shows, with the names it was written with.
Shown exportShown(const QString &queryName = QStringLiteral("Mühle & mehr"),
                  const QString &finder = QStringLiteral("4711 - Jörg"))
{
    return {QString::number(exportLines().size()),
            queryName,
            finder,
            QStringLiteral("3"),
            QStringLiteral("2"),
            {u"2024-03-30"_qs, u"2024-04-02"_qs, u"2024-04-02"_qs},
            {u"2024-03-30\t1"_qs, u"2024-04-02\t2"_qs},
            {u"1\t1"_qs, u"2\t1"_qs},
            {}};
}

// Every row runs in a state that has just shown another export, as in a window that was already in use;
// a file without finder line then shows that export's finder.
const QString kEarlierFinder = QStringLiteral("42 - Hans");

QByteArray earlierExport()
{
    QStringList lines = exportLines(QStringLiteral("Vorher"), QStringLiteral("Hans"));
    lines.replaceInStrings(QStringLiteral("id=\"4711\""), QStringLiteral("id=\"42\""));
    return utf8(lines);
}

// A deterministic stream of bytes, none of them in `excluded`.
QByteArray randomBytes(qsizetype n, std::uint32_t seed, const QByteArray &excluded = {})
{
    std::mt19937 gen(seed);
    QByteArray bytes(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) {
        char c;
        do
            c = char(gen() & 0xFF);
        while (excluded.contains(c));
        bytes[i] = c;
    }
    return bytes;
}

// An archive of the export as its one member, and ways to spoil it.
QByteArray exportArchive(const char *options = nullptr)
{
    return zipArchive({{u"funde.gpx"_qs, utf8(exportLines())}}, options);
}

qsizetype centralDirectory(const QByteArray &zip)
{
    return zip.indexOf("PK\x01\x02");
}

// The method in the local header and in the central directory; the data stays as it is.
QByteArray withMethod(QByteArray zip, quint16 method)
{
    const char bytes[2] = {char(method & 0xFF), char(method >> 8)};
    zip.replace(8, 2, bytes, 2);
    zip.replace(centralDirectory(zip) + 10, 2, bytes, 2);
    return zip;
}

QString damagedArchive(const QString &path, const QString &reason)
{
    return RunError::archiveDamaged(path, reason).message();
}

const QString kCutShort = u"Sein Inhaltsverzeichnis am Ende fehlt oder ist unvollständig, es wurde wohl beim "
                          "Herunterladen oder Kopieren abgeschnitten"_qs;

struct HostileCase
{
    std::string name;
    // Lays out what the user chose in `dir` and gives the path the run opens.
    std::function<QString(const QDir &dir)> make;
    std::function<Shown(const QString &path)> expected;
    // false: the file cannot be opened, and LineCount keeps the earlier export's.
    bool opens = true;
};

void PrintTo(const HostileCase &c, std::ostream *os)
{
    *os << c.name;
}

std::function<QString(const QDir &)> file(std::function<QByteArray()> content)
{
    return [content](const QDir &dir) {
        const QString path = dir.filePath(QStringLiteral("funde.gpx"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content());
        return path;
    };
}

std::vector<HostileCase> hostileCases()
{
    // Noise without line breaks, NUL, spaces, tags or references, and without the bytes where Windows-1252
    // and Latin-1 differ, so that the third line's text is known.
    QByteArray noise("\r\n\0 <&", 6);
    for (int b = 0x80; b < 0xA0; ++b)
        noise.append(char(b));
    const auto empty = [](const QString &p) { return endedEarly(u"0"_qs, shortFileError(p, 0, 3)); };
    const auto oneLine = [](const QString &p) { return endedEarly(u"1"_qs, shortFileError(p, 1, 3)); };
    const int n = int(exportLines().size());
    // The log's type line, two lines on, is past the end.
    const auto endedInScan = [](const QString &p, int lines, int needed) {
        Shown s = exportShown();
        s.lineCount = QString::number(lines);
        s.findCount = s.days = QString();
        s.dates = s.perDay = s.distribution = QStringList();
        s.error = shortFileError(p, lines, needed);
        return s;
    };

    return {
        {"missing_file", [](const QDir &dir) { return dir.filePath(u"fehlt.gpx"_qs); },
         [](const QString &p) { return endedEarly(u"0"_qs, openError(p, u"Die Datei existiert nicht"_qs)); },
         false},
        {"folder",
         [](const QDir &dir) {
             dir.mkdir(u"ordner.gpx"_qs);
             return dir.filePath(u"ordner.gpx"_qs);
         },
         [](const QString &p) {
             return endedEarly(u"0"_qs, openError(p, u"Das ist ein Ordner, keine Datei"_qs));
         },
         false},
        {"removed_after_choice",
         [](const QDir &dir) {
             const QString path = file([] { return utf8(exportLines()); })(dir);
             QFile::remove(path);
             return path;
         },
         [](const QString &p) { return endedEarly(u"0"_qs, openError(p, u"Die Datei existiert nicht"_qs)); },
         false},
        {"empty_file", file([] { return QByteArray(); }), empty},
        {"utf8_bom_alone", file([] { return QByteArray("\xEF\xBB\xBF"); }), empty},
        {"utf16le_bom_alone", file([] { return QByteArray("\xFF\xFE"); }), empty},
        {"utf16be_bom_alone", file([] { return QByteArray("\xFE\xFF"); }), empty},
        {"nul_bytes", file([] { return QByteArray(4096, '\0'); }), empty},
        // Binary files hold a NUL early; the text ends there, in the first line.
        {"random_binary",
         file([] { return randomBytes(100, 1, QByteArray("\r\n\0", 3)) + '\0' + randomBytes(4096, 2); }),
         oneLine},
        // No NUL, five lines of noise: the noise is read as Windows-1252 text and counts nothing.
        {"random_text_without_nul", file([noise] {
             QByteArrayList lines;
             for (std::uint32_t i = 0; i < 5; ++i)
                 lines.append(randomBytes(2000, 10 + i, noise));
             return lines.join("\r\n");
         }),
         [noise](const QString &) {
             return Shown{u"5"_qs,
                          QString::fromLatin1(randomBytes(2000, 12, noise)),
                          kEarlierFinder,
                          u"0"_qs,
                          u"0"_qs,
                          {},
                          {},
                          {},
                          {}};
         }},
        // Recognised by its content, not its name: the member is analysed.
        {"zip_renamed_to_gpx", file([] {
             return zipArchive({{u"funde.gpx"_qs, utf8(exportLines())}});
         }),
         [](const QString &) { return exportShown(); }},
        {"single_line_of_200_mb", file([] {
             const QByteArray unit = utf8(exportLines()).replace('\n', ' ');
             QByteArray bytes;
             bytes.reserve(200 << 20);
             while (bytes.size() < (200 << 20))
                 bytes.append(unit);
             return bytes;
         }),
         oneLine},
        {"ten_million_empty_lines", file([] { return QByteArray(10'000'000, '\n'); }),
         [](const QString &) {
             return Shown{u"10000000"_qs, {}, kEarlierFinder, u"0"_qs, u"0"_qs, {}, {}, {}, {}};
         }},
        // The last byte is half a code unit and is dropped; taken for a character, it would add a line.
        {"utf16le_odd_byte_count",
         file([] { return utf16le(exportLines().join(u"\r\n") + u"\r\n"_qs) + 'x'; }),
         [](const QString &) { return exportShown(); }},
        {"utf16be_odd_byte_count", file([] { return utf16be(exportLines().join(u'\n') + u'\n') + 'x'; }),
         [](const QString &) { return exportShown(); }},
        // Lone surrogates are code units like any other: kept, not repaired.
        {"utf16_lone_surrogates", file([] {
             return utf16le(exportLines(u"Funde "_qs + QChar(0xDC00), u"J"_qs + QChar(0xD800)).join(u'\n'));
         }),
         // Replaced: no text the run shows or writes may carry an unpaired surrogate.
         [](const QString &) { return exportShown(u"Funde \uFFFD"_qs, u"4711 - J\uFFFD"_qs); }},
        // A surrogate written as UTF-8 is invalid UTF-8: the whole file reads as Windows-1252.
        {"utf8_encoded_surrogate",
         file([] { return utf8(exportLines(u"Funde"_qs)).replace("Funde", "Funde \xED\xA0\x80"); }),
         [](const QString &) {
             return exportShown(u"Funde \u00ED\u00A0\u20AC"_qs, u"4711 - J\u00C3\u00B6rg"_qs);
         }},
        {"invalid_utf8_without_bom", file([] {
             return utf8(exportLines(u"Caf"_qs, u"J"_qs))
                 .replace("Caf", "Caf\xE9 \x80\x81")
                 .replace(">J<", ">J\xF6rg<");
         }),
         [](const QString &) { return exportShown(u"Café €\u0081"_qs, u"4711 - Jörg"_qs); }},
        // With the mark the file is UTF-8 whatever it holds; what is broken becomes U+FFFD.
        {"invalid_utf8_with_bom", file([] {
             return "\xEF\xBB\xBF" + utf8(exportLines(u"Caf"_qs, u"J"_qs))
                                         .replace("Caf", "Caf\xE9 \x80")
                                         .replace(">J<", ">J\xF6rg<");
         }),
         [](const QString &) { return exportShown(u"Caf\uFFFD \uFFFD"_qs, u"4711 - J\uFFFDrg"_qs); }},
        // Found by fuzzing: a third line that begins with U+FEFF (two files joined, the second with its mark)
        // keeps it, and the six characters that go are U+FEFF and "<name".
        {"bom_starts_third_line", file([] { return QByteArray("a\nb\n\xEF\xBB\xBF<name>X</name>\n"); }),
         [](const QString &) {
             return Shown{u"3"_qs, u">X"_qs, kEarlierFinder, u"0"_qs, u"0"_qs, {}, {}, {}, {}};
         }},
        // A name of millions of "&" with no reference among them: decoding must stay linear, not hang.
        {"ampersands_in_query_name", file([] { return utf8(exportLines(QString(4 << 20, u'&'))); }),
         [](const QString &) { return exportShown(QString(4 << 20, u'&')); }},
        // The bytes of the name as the system holds them, not valid UTF-8: a Latin-1 "ä".
        {"name_not_utf8",
         [](const QDir &dir) {
             const QByteArray name = QFile::encodeName(dir.path()) + "/f\xE4nde.gpx";
             const QByteArray content = utf8(exportLines());
             const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0600);
             EXPECT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
             ::close(fd);
             const QString path = decodeFileName(name);
             return path;
         },
         [](const QString &) { return exportShown(); }},
        {"name_too_long", [](const QDir &dir) { return dir.filePath(QString(300, u'f')); },
         [](const QString &p) { return endedEarly(u"0"_qs, openError(p, u"Der Name ist zu lang"_qs)); },
         false},
        {"socket",
         [](const QDir &dir) {
             const QString path = dir.filePath(u"funde.gpx"_qs);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const QByteArray name = QFile::encodeName(path);
             EXPECT_LT(size_t(name.size()), sizeof address.sun_path);
             std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
             ::close(fd);
             return path;
         },
         [](const QString &p) {
             return endedEarly(
                 u"0"_qs,
                 openError(p, u"Das ist keine Datei, sondern ein Socket oder ein fehlendes Gerät"_qs));
         },
         false},
        // A link in the archive is no member, even with a member's name: the central directory says what it
        // is.
        {"zip_link_beside_the_member", file([] {
             return zipArchive(
                 {{u"verweis.gpx"_qs, {}, u"funde.gpx"_qs}, {u"funde.gpx"_qs, utf8(exportLines())}});
         }),
         [](const QString &) { return exportShown(); }},
        {"zip_link_alone", file([] {
             return zipArchive({{u"verweis.gpx"_qs, {}, u"a\nb\nc"_qs}});
         }),
         [](const QString &p) {
             return endedEarly(u"0"_qs, RunError::archiveWithout(p, {u"verweis.gpx"_qs}, 0).message());
         }},
        {"zip_central_directory_cut", file([] {
             const QByteArray zip = exportArchive();
             return zip.left(centralDirectory(zip) + (zip.size() - centralDirectory(zip)) / 2);
         }),
         [](const QString &p) { return endedEarly(u"0"_qs, damagedArchive(p, kCutShort)); }},
        {"zip_central_directory_missing", file([] {
             const QByteArray zip = exportArchive();
             return zip.left(centralDirectory(zip));
         }),
         [](const QString &p) { return endedEarly(u"0"_qs, damagedArchive(p, kCutShort)); }},
        {"zip_bad_checksum", file([] {
             QByteArray zip = exportArchive("zip:compression=store");
             const qsizetype text = zip.indexOf("<gpx");
             zip[text + 1] = 'G'; // the stored text changes, its checksum does not
             return zip;
         }),
         [](const QString &p) {
             return endedEarly(
                 u"0"_qs,
                 damagedArchive(
                     p, u"Die Prüfsumme einer Datei darin stimmt nicht, ihr Inhalt ist verfälscht"_qs));
         }},
        {"zip_deflate64", file([] { return withMethod(exportArchive(), 9); }),
         [](const QString &p) {
             return endedEarly(
                 u"0"_qs, RunError::archiveUnsupported(p, u"funde.gpx"_qs, u"deflation-64-bit"_qs).message());
         }},
        {"log_start_in_last_line",
         file([] { return utf8(exportLines() << u"    <groundspeak:log id=\"9\">"_qs); }),
         [endedInScan, n](const QString &p) { return endedInScan(p, n + 1, n + 3); }},
        {"log_start_in_second_last_line", file([] {
             return utf8(exportLines()
                         << u"    <groundspeak:log id=\"9\">"_qs
                         << u"      <groundspeak:date>2024-05-01T00:00:00Z</groundspeak:date>"_qs);
         }),
         [endedInScan, n](const QString &p) { return endedInScan(p, n + 2, n + 3); }},
    };
}

class HostileFiles : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(HostileFiles, ShowTheirResultOrGermanErrorAndTheNextRunWorks)
{
    const HostileCase &c = GetParam();
    // In memory where the system has it: the big rows then cost no disk writes.
    QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                          ? QStringLiteral("/dev/shm/fundtage-hostile-XXXXXX")
                          : QDir::tempPath() + u"/fundtage-hostile-XXXXXX"_qs);
    ASSERT_TRUE(dir.isValid());

    SharedState state;
    state.createLists();
    const auto run = [&state](const QString &path) {
        ReportView view;
        const QString error = reportRun(state, view, path);
        return shownBy(view, error);
    };

    const TempFile earlier(earlierExport());
    ASSERT_TRUE(run(earlier.path()).error.isNull());
    const qint32 earlierLineCount = state.LineCount;

    const QString path = c.make(QDir(dir.path()));
    EXPECT_EQ(run(path), c.expected(path));
    if (!c.opens) {
        EXPECT_EQ(state.LineCount, earlierLineCount);
    }

    const TempFile next(utf8(exportLines()));
    EXPECT_EQ(run(next.path()), exportShown());
    state.releaseLists();
    // Qt's removal cannot name a file whose name is not UTF-8.
    QProcess::execute(u"rm"_qs, {u"-rf"_qs, u"--"_qs, dir.path()});
}

INSTANTIATE_TEST_SUITE_P(Table, HostileFiles, ::testing::ValuesIn(hostileCases()), CaseName());

#if defined(__SANITIZE_ADDRESS__)
#define FUNDTAGE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUNDTAGE_ASAN 1
#endif
#endif

// A file whose kept lines need more memory than the process may have: the run ends with the out-of-memory
// message and the next file in the same process is analysed in full. The limit is lowered for the CLI alone.
TEST(HostileFilesLimited, LargerThanMemoryAllowsGivesOutOfMemoryAndTheNextRunWorks)
{
#if !defined(Q_OS_UNIX)
    GTEST_SKIP() << "the address-space limit is POSIX's setrlimit";
#elif defined(FUNDTAGE_ASAN)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the lowered limit allows";
#else
    constexpr rlim_t kLimit = rlim_t(256) << 20;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The third line is kept whole, and decoded it takes twice its bytes again.
    const QString huge = dir.filePath(u"riesig.gpx"_qs);
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a\nb\n");
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 200; ++i)
            f.write(block);
    }
    const TempFile next(utf8(exportLines()));

    QProcess cli;
    cli.setChildProcessModifier([] {
        const rlimit limit{kLimit, kLimit};
        setrlimit(RLIMIT_AS, &limit);
    });
    cli.start(QStringLiteral(FUNDTAGE_CLI), {u"--json"_qs, huge, next.path()});
    ASSERT_TRUE(cli.waitForFinished(60000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    const QList<QByteArray> reports = cli.readAllStandardOutput().split('\n');

    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 1);
    const QString outOfMemory =
        u"Nicht genügend Arbeitsspeicher: die Datei ist zu groß, um sie auszuwerten."_qs;
    EXPECT_EQ(err, u"fundtage-cli: "_qs + outOfMemory + u'\n');
    ASSERT_GE(reports.size(), 2);
    const QJsonObject first = QJsonDocument::fromJson(reports[0]).object();
    const QJsonObject second = QJsonDocument::fromJson(reports[1]).object();
    EXPECT_EQ(first.value(u"error"_qs).toString(), outOfMemory);
    EXPECT_EQ(first.value(u"lineCount"_qs).toString(), u"0"_qs);
    EXPECT_TRUE(second.value(u"error"_qs).isNull());
    EXPECT_EQ(second.value(u"findCount"_qs).toString(), u"3"_qs);
    EXPECT_EQ(second.value(u"finder"_qs).toString(), u"4711 - Jörg"_qs);
    EXPECT_EQ(second.value(u"distributionRows"_qs).toString(), u"2"_qs);
#endif
}

// Memory so tight that a run of 100,000 finds may end in any of its steps, or just complete: every time the
// report of what the run left and the out-of-memory message once, or the full report and no message. Which
// of the two depends on where the system places what the program maps, so each row accepts both.
struct TightMemoryCase
{
    std::string name;
    rlim_t megabytes;
    QStringList options;
};

FUNDTAGE_PRINT_CASE_BY_NAME(TightMemoryCase)

class TightMemory : public ::testing::TestWithParam<TightMemoryCase>
{
};

std::vector<TightMemoryCase> tightMemoryCases()
{
    std::vector<TightMemoryCase> cases;
    for (const rlim_t megabytes : {59, 63, 67, 71, 75, 79}) {
        const std::string limit = std::to_string(megabytes) + "mb";
        cases.push_back({"text_" + limit, megabytes, {}});
        cases.push_back({"json_" + limit, megabytes, {u"--json"_qs}});
        cases.push_back({"stats_" + limit, megabytes, {u"--stats"_qs}});
        cases.push_back({"html_" + limit, megabytes, {u"--html"_qs, u"bericht.html"_qs}});
    }
    return cases;
}

TEST_P(TightMemory, GivesTheReportAndOneMessage)
{
#if !defined(Q_OS_UNIX)
    GTEST_SKIP() << "the address-space limit is POSIX's setrlimit";
#elif defined(FUNDTAGE_ASAN)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the lowered limit allows";
#else
    const TightMemoryCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"funde.gpx"_qs);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QStringList lines = exportLines();
        lines.removeLast();
        f.write(utf8(lines) + '\n');
        QByteArray logs;
        for (int i = 0; i < 100000; ++i) {
            logs +=
                QStringLiteral("    <groundspeak:log id=\"%1\">\n      <groundspeak:date>%2T10:00:00Z"
                               "</groundspeak:date>\n      <groundspeak:type>Found it</groundspeak:type>\n"
                               "    </groundspeak:log>\n")
                    .arg(QString::number(i), QDate(2000, 1, 1).addDays(i % 9000).toString(Qt::ISODate))
                    .toUtf8();
        }
        f.write(logs + "</gpx>\n");
    }
    const rlim_t limit = c.megabytes << 20;
    QProcess cli;
    cli.setWorkingDirectory(dir.path());
    cli.setChildProcessModifier([limit] {
        const rlimit lowered{limit, limit};
        setrlimit(RLIMIT_AS, &lowered);
    });
    cli.start(QStringLiteral(FUNDTAGE_CLI), c.options + QStringList{path});
    ASSERT_TRUE(cli.waitForFinished(60000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    const QByteArray out = cli.readAllStandardOutput();

    ASSERT_EQ(cli.exitStatus(), QProcess::NormalExit) << err.toStdString();
    const QString outOfMemory = u"fundtage-cli: Nicht genügend Arbeitsspeicher"_qs;
    if (cli.exitCode() == 0) {
        EXPECT_FALSE(err.contains(outOfMemory)) << err.toStdString();
        EXPECT_TRUE(out.contains("100003")) << out.left(300).toStdString(); // the finds counted
        return;
    }
    EXPECT_EQ(cli.exitCode(), 1);
    EXPECT_EQ(err.count(outOfMemory), 1) << err.toStdString();
    if (c.options.contains(u"--json"_qs)) {
        const QJsonObject report = QJsonDocument::fromJson(out).object();
        EXPECT_TRUE(report.value(u"error"_qs).toString().startsWith(u"Nicht genügend Arbeitsspeicher"_qs))
            << out.left(300).toStdString();
        EXPECT_EQ(report.value(u"file"_qs).toString(), path);
    } else {
        EXPECT_TRUE(out.startsWith((u"Datei: "_qs + path).toUtf8())) << out.left(300).toStdString();
        EXPECT_TRUE(out.contains(u"\nFehler: Nicht genügend Arbeitsspeicher"_qs.toUtf8()))
            << out.left(300).toStdString();
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Table, TightMemory, ::testing::ValuesIn(tightMemoryCases()), CaseName());

// A readable file inside a folder the user may not enter: the message gives the system's reason, no
// permission, not a missing file. Root may enter every folder, so root runs the CLI as the user nobody.
TEST(HostileFilesAsUser, FileInAFolderTheUserMayNotEnterGivesNoPermission)
{
#if !defined(Q_OS_UNIX)
    GTEST_SKIP() << "a folder that may be read but not entered is POSIX's";
#else
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(u"gesperrt"_qs);
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + u"/funde.gpx"_qs;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(utf8(exportLines()));
    }
    // Others may traverse the temporary folder but not enter ours.
    QFile::setPermissions(dir.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

    QString program = QStringLiteral(FUNDTAGE_CLI);
    QStringList args{u"--json"_qs, path};
    if (geteuid() == 0) {
        if (!QFile::exists(u"/usr/bin/setpriv"_qs))
            GTEST_SKIP() << "setpriv is needed to run as a user who is not root";
        args = QStringList{u"--reuid=nobody"_qs, u"--regid=nogroup"_qs, u"--clear-groups"_qs, program} + args;
        program = u"/usr/bin/setpriv"_qs;
    }
    QProcess cli;
    cli.start(program, args);
    ASSERT_TRUE(cli.waitForFinished(30000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(cli.exitCode(), 1) << err.toStdString();
    EXPECT_EQ(err,
              u"fundtage-cli: "_qs + openError(path, u"Keine Berechtigung, die Datei zu lesen"_qs) + u'\n');
#endif
}

// Calls of the CLI that a careless user or an attacker makes, each run by the shell in a fresh folder
// holding the export x.gpx: `setUp` lays out more, `call` is the CLI's arguments as shell words, `check` a
// shell test of what is left afterwards.
struct CallCase
{
    std::string name;
    QString setUp;
    QString call;
    int status;
    QStringList stdoutHas = {}, stderrHas = {}, stdoutLacks = {};
    QString check = {};
    bool rootOnly = false;
};

FUNDTAGE_PRINT_CASE_BY_NAME(CallCase)

class HostileCalls : public ::testing::TestWithParam<CallCase>
{
};

QString shell(const QString &dir, const QString &script, QByteArray *out = nullptr, QByteArray *err = nullptr)
{
    QProcess sh;
    sh.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"CLI"_qs, QStringLiteral(FUNDTAGE_CLI));
    sh.setProcessEnvironment(env);
    sh.start(u"/bin/sh"_qs, {u"-c"_qs, script});
    if (!sh.waitForFinished(30000))
        return u"hängt"_qs;
    if (out)
        *out = sh.readAllStandardOutput();
    if (err)
        *err = sh.readAllStandardError();
    return QString::number(sh.exitCode());
}

TEST_P(HostileCalls, AreAnsweredWithoutLossOrForgery)
{
    const CallCase &c = GetParam();
    if (c.rootOnly && ::geteuid() != 0)
        GTEST_SKIP() << "a device node of its own needs root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile::copy(QStringLiteral(FUNDTAGE_DATA "/finds.gpx"), dir.filePath(u"x.gpx"_qs));
    ASSERT_EQ(shell(dir.path(), u"cp x.gpx x.orig && "_qs + (c.setUp.isEmpty() ? u"true"_qs : c.setUp)),
              u"0"_qs);

    QByteArray out, err;
    EXPECT_EQ(shell(dir.path(), u"exec \"$CLI\" "_qs + c.call, &out, &err), QString::number(c.status))
        << err.toStdString();
    for (const QString &text : c.stdoutHas)
        EXPECT_TRUE(out.contains(text.toUtf8())) << text.toStdString() << " fehlt in\n" << out.toStdString();
    for (const QString &text : c.stdoutLacks)
        EXPECT_FALSE(out.contains(text.toUtf8())) << text.toStdString() << " steht in\n" << out.toStdString();
    for (const QString &text : c.stderrHas)
        EXPECT_TRUE(err.contains(text.toUtf8())) << text.toStdString() << " fehlt in\n" << err.toStdString();
    // The input is never touched.
    EXPECT_EQ(shell(dir.path(), u"cmp -s x.gpx x.orig"_qs), u"0"_qs);
    if (!c.check.isEmpty()) {
        EXPECT_EQ(shell(dir.path(), c.check), u"0"_qs) << c.check.toStdString();
    }
    // Qt's removal cannot name a file whose name is not UTF-8.
    QProcess::execute(u"rm"_qs, {u"-rf"_qs, u"--"_qs, dir.path()});
}

const QString kSameFile = u"wäre dieselbe Datei wie"_qs;

INSTANTIATE_TEST_SUITE_P(
    Table, HostileCalls,
    ::testing::Values(
        CallCase{"report_is_the_input", {}, u"--html x.gpx x.gpx"_qs, 2, {}, {kSameFile}, {u"Datei:"_qs}},
        CallCase{"report_is_the_input_by_a_link_and_dot_dot",
                 u"mkdir d && ln x.gpx d/h.html"_qs,
                 u"--html d/../d/h.html y.gpx x.gpx"_qs,
                 2,
                 {},
                 {kSameFile + u" „x.gpx“"_qs}},
        CallCase{
            "report_is_standard_input", {}, u"--html x.gpx - < x.gpx"_qs, 2, {}, {kSameFile + u" „-“"_qs}},
        // Standard output appends to a log: the page follows the text report in it, and the log stays the
        // file it was.
        CallCase{"report_to_standard_output_that_appends",
                 u"echo alt > log && stat -c %i log > inode"_qs,
                 u"--html /dev/stdout x.gpx >> log"_qs,
                 0,
                 {},
                 {},
                 {},
                 u"head -1 log | grep -qx alt && grep -q '^Caches: 6$' log && tail -c 8 log | grep -q "
                 u"'</html>' && "
                 "test \"$(stat -c %i log)\" = \"$(cat inode)\""_qs},
        // Standard error, too, is written into and not replaced: the page follows in the log.
        CallCase{"report_to_standard_error_that_appends",
                 u"echo alt > log && stat -c %i log > inode"_qs,
                 u"--html /dev/stderr x.gpx 2>> log"_qs,
                 0,
                 {u"Caches: 6"_qs},
                 {},
                 {},
                 u"head -1 log | grep -qx alt && tail -c 8 log | grep -q '</html>' && "
                 "test \"$(stat -c %i log)\" = \"$(cat inode)\""_qs},
        // Whichever of the CLI and the reader opens the FIFO first, the reader gets the page.
        CallCase{"report_to_a_fifo",
                 u"mkfifo p"_qs,
                 u"--html p x.gpx & timeout 10 cat p > got; wait $!"_qs,
                 0,
                 {},
                 {},
                 {},
                 u"test -p p && grep -q '</html>' got"_qs},
        // The CLI first: the reader opens only once the text report, written before the page, is out. The CLI
        // waits for it as other tools do.
        CallCase{"report_to_a_fifo_whose_reader_comes_later",
                 u"mkfifo p"_qs,
                 u"--html p x.gpx > out & until grep -qs '^Caches:' out; do sleep 0.01; done; cat p > got; "
                 "wait $!"_qs,
                 0,
                 {},
                 {},
                 {},
                 u"test -p p && grep -q '</html>' got && grep -q '^Caches: 6$' out"_qs},
        // /proc, like a missing folder, answers "no such file"; the message names the real cause.
        CallCase{"report_into_a_folder_that_holds_no_files",
                 {},
                 u"--html /proc/bericht.html x.gpx"_qs,
                 1,
                 {u"Caches: 6"_qs},
                 {u"Der Ordner kann keine Dateien aufnehmen"_qs}},
        // A device node of the test's own, the same device as /dev/null: written into, never replaced.
        CallCase{"report_to_a_device",
                 u"mknod null c 1 3"_qs,
                 u"--html null x.gpx"_qs,
                 0,
                 {},
                 {},
                 {},
                 u"test -c null"_qs,
                 true},
        CallCase{"name_not_utf8",
                 u"cp x.gpx \"$(printf 'f\\344nde.gpx')\""_qs,
                 u"\"$(printf 'f\\344nde.gpx')\""_qs,
                 0,
                 {u"Datei: f\\xE4nde.gpx\nAnzahl Zeilen: 144\n"_qs}},
        CallCase{"newline_in_name_forges_no_line",
                 u"cp x.gpx 'x.gpx\nCaches: 9999'"_qs,
                 u"'x.gpx\nCaches: 9999'"_qs,
                 0,
                 {u"Datei: x.gpx\\nCaches: 9999\n"_qs},
                 {},
                 {u"\nCaches: 9999"_qs}},
        CallCase{"control_characters_in_a_message",
                 {},
                 u"\"$(printf 'fehlt\\033[2J.gpx')\""_qs,
                 1,
                 {u"Datei: fehlt\\x1B[2J.gpx\n"_qs},
                 {u"„fehlt\\x1B[2J.gpx“"_qs}}),
    CaseName());

} // namespace
