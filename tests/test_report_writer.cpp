#include "TestSupport.h"
#include "report/ReportPieces.h"
#include "report/ReportWriter.h"

#include <QByteArray>    // for QByteArray
#include <QDir>          // for QDir
#include <QFile>         // for QFile
#include <QFileInfo>     // for QFileInfo
#include <QTemporaryDir> // for QTemporaryDir

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

const QByteArray kPage("<p>neu</p>");

QString writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The type of what the name itself is (a link stays a link), or 0 when there is nothing.
mode_t typeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

struct WriteCase
{
    const char *name;
    // Prepares the folder and gives the path to write to.
    std::function<QString(const QDir &)> target;
    // Empty: the page is written. Else the reason the message must give.
    QString reason;
    // Root may write where the case expects a refusal.
    bool asUserOnly = false;
};

FUNDTAGE_PRINT_CASE_BY_NAME(WriteCase)

class WriteReportTest : public ::testing::TestWithParam<WriteCase>
{
};

// Whatever the target, it keeps its type (nothing is replaced by a regular file) and no temporary file is
// left beside it.
TEST_P(WriteReportTest, WritesOrGivesTheRealReasonAndReplacesNothing)
{
    const WriteCase &c = GetParam();
    if (c.asUserOnly && ::geteuid() == 0)
        GTEST_SKIP() << "root may write there";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = c.target(QDir(dir.path()));
    const mode_t type = typeOf(path);
    const QStringList before =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    const QString error = writeReportFile(path, kPage);

    if (c.reason.isEmpty()) {
        EXPECT_TRUE(error.isNull()) << error.toStdString();
        if (QFileInfo(path).isFile()) {
            EXPECT_EQ(contentOf(path), kPage);
        }
    } else {
        EXPECT_TRUE(error.startsWith(u"Der Bericht „"_qs + path + u"“"_qs)) << error.toStdString();
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    }
    if (type != 0) {
        EXPECT_EQ(typeOf(path), type);
    }
    QStringList after = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    if (type == 0 && c.reason.isEmpty())
        after.removeOne(QFileInfo(path).fileName());
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteReportTest,
    ::testing::Values(
        WriteCase{"new_file", [](const QDir &d) { return d.filePath(u"bericht.html"_qs); }, {}},
        WriteCase{
            "replaces_a_longer_report",
            [](const QDir &d) { return writeFile(d.filePath(u"bericht.html"_qs), QByteArray(100000, 'x')); },
            {}},
        // The link stays, and the file it points to gets the page.
        WriteCase{"link_to_a_report",
                  [](const QDir &d) {
                      writeFile(d.filePath(u"alt.html"_qs), "alt");
                      QFile::link(u"alt.html"_qs, d.filePath(u"bericht.html"_qs));
                      return d.filePath(u"bericht.html"_qs);
                  },
                  {}},
        WriteCase{"character_device_is_written_into", [](const QDir &) { return u"/dev/null"_qs; }, {}},
        WriteCase{"full_device", [](const QDir &) { return u"/dev/full"_qs; },
                  u"Auf dem Gerät ist kein Speicherplatz mehr frei"_qs},
        WriteCase{"missing_folder", [](const QDir &d) { return d.filePath(u"fehlt/bericht.html"_qs); },
                  u"Der Ordner existiert nicht"_qs},
        WriteCase{"folder_of_that_name",
                  [](const QDir &d) {
                      d.mkdir(u"bericht.html"_qs);
                      return d.filePath(u"bericht.html"_qs);
                  },
                  u"Das ist ein Ordner, keine Datei"_qs},
        WriteCase{"dangling_link",
                  [](const QDir &d) {
                      QFile::link(d.filePath(u"weg.html"_qs), d.filePath(u"bericht.html"_qs));
                      return d.filePath(u"bericht.html"_qs);
                  },
                  u"Verknüpfung auf etwas, das es nicht gibt"_qs},
        WriteCase{
            "file_in_place_of_a_folder",
            [](const QDir &d) { return writeFile(d.filePath(u"funde.gpx"_qs), "x") + u"/bericht.html"_qs; },
            u"Ein Teil des Pfads ist kein Ordner"_qs},
        WriteCase{"folder_that_holds_no_files", [](const QDir &) { return u"/proc/bericht.html"_qs; },
                  u"Der Ordner kann keine Dateien aufnehmen"_qs},
        WriteCase{"name_too_long", [](const QDir &d) { return d.filePath(QString(300, u'b')); },
                  u"Der Name ist zu lang"_qs},
        WriteCase{"read_only_report",
                  [](const QDir &d) {
                      const QString path = writeFile(d.filePath(u"bericht.html"_qs), "alt");
                      QFile::setPermissions(path, QFile::ReadOwner);
                      return path;
                  },
                  u"Die vorhandene Datei ist schreibgeschützt"_qs, true},
        WriteCase{"read_only_folder",
                  [](const QDir &d) {
                      d.mkdir(u"nur-lesen"_qs);
                      QFile::setPermissions(d.filePath(u"nur-lesen"_qs), QFile::ReadOwner | QFile::ExeOwner);
                      return d.filePath(u"nur-lesen/bericht.html"_qs);
                  },
                  u"Keine Berechtigung zum Schreiben"_qs, true},
        WriteCase{"fifo_without_reader",
                  [](const QDir &d) {
                      const QString path = d.filePath(u"bericht.html"_qs);
                      ::mkfifo(QFile::encodeName(path).constData(), 0600);
                      return path;
                  },
                  u"Niemand liest aus der benannten Pipe"_qs}),
    CaseName());

// A FIFO gets the page through itself: its reader reads it, and it stays a FIFO.
TEST(WriteReport, FifoWithAReaderGetsThePage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"bericht.html"_qs);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    EXPECT_TRUE(writeReportFile(path, kPage).isNull());
    char got[64] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), kPage.size());
    EXPECT_EQ(QByteArray(got), kPage);
    ::close(reader);
    EXPECT_EQ(typeOf(path), mode_t(S_IFIFO));
}

// A page in pieces, a long text among short bytes, arrives as the page made whole: in a file, and through a
// FIFO, whose writes run across the pieces.
TEST(WriteReport, PageInPiecesArrivesWhole)
{
    ReportPieces page(QByteArray(3000, 'a'));
    page.appendText(QString(3 * ReportPieces::kPiece + 7, u'\u00F6'),
                    [](QByteArray &out, QStringView text) { out += text.toUtf8(); });
    page += QByteArray(5000, 'b');
    const QByteArray whole = page.whole();
    ASSERT_EQ(whole.size(), 3000 + 2 * (3 * ReportPieces::kPiece + 7) + 5000);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"bericht.html"_qs);
    EXPECT_TRUE(writeReportFile(file, page, WriteWait::UntilReaderOrSignal).isNull());
    EXPECT_EQ(contentOf(file), whole);

    const QString fifo = dir.filePath(u"pipe.html"_qs);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    QByteArray read;
    std::atomic<bool> written = false;
    std::thread drain([&] {
        // A read finds no writer (0) before the writer has opened the FIFO as well as after it has closed it:
        // only the second ends the drain, else a writer that comes late finds no reader left and stalls.
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n > 0)
                read.append(buffer, n);
            else if (n == 0 && written)
                break;
            else
                ::usleep(1000);
        }
    });
    EXPECT_TRUE(writeReportFile(fifo, page, WriteWait::UntilReaderOrSignal).isNull());
    written = true;
    drain.join();
    ::close(reader);
    EXPECT_EQ(read, whole);
}

// Written in place, an earlier report would change under every other name it has; renamed onto its name, the
// new page is a new file and a second name of the old one still reads the old.
TEST(WriteReport, ReplacesTheFileAndLeavesItsOtherNamesTheOldPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writeFile(dir.filePath(u"bericht.html"_qs), "alt");
    const QString second = dir.filePath(u"zweiter-name.html"_qs);
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()), 0);

    EXPECT_TRUE(writeReportFile(path, kPage).isNull());
    EXPECT_EQ(contentOf(path), kPage);
    EXPECT_EQ(contentOf(second), QByteArray("alt"));
}

struct InputCase
{
    const char *name;
    // Lays out the input "funde.gpx" and gives the report's path.
    std::function<QString(const QDir &)> report;
    bool refused;
};

FUNDTAGE_PRINT_CASE_BY_NAME(InputCase)

class ReportOverwritesInputTest : public ::testing::TestWithParam<InputCase>
{
};

TEST_P(ReportOverwritesInputTest, RefusesEveryNameOfTheInput)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir d(dir.path());
    d.mkdir(u"sub"_qs);
    const QString input = writeFile(d.filePath(u"funde.gpx"_qs), "x");
    const QString report = GetParam().report(d);

    const QString message = reportOverwritesInput(report, {u"andere.gpx"_qs, input});

    if (GetParam().refused) {
        EXPECT_EQ(message, u"Der Bericht „"_qs + report + u"“ wäre dieselbe Datei wie „"_qs + input +
                               u"“, aus der er entsteht, und würde sie ersetzen; sie bleibt unverändert."_qs);
    } else {
        EXPECT_TRUE(message.isNull()) << message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportOverwritesInputTest,
    ::testing::Values(
        InputCase{"same_path", [](const QDir &d) { return d.filePath(u"funde.gpx"_qs); }, true},
        InputCase{"through_dot_dot", [](const QDir &d) { return d.filePath(u"sub/../funde.gpx"_qs); }, true},
        InputCase{"hard_link",
                  [](const QDir &d) {
                      ::link(QFile::encodeName(d.filePath(u"funde.gpx"_qs)).constData(),
                             QFile::encodeName(d.filePath(u"hart.html"_qs)).constData());
                      return d.filePath(u"hart.html"_qs);
                  },
                  true},
        InputCase{"symbolic_link",
                  [](const QDir &d) {
                      QFile::link(d.filePath(u"funde.gpx"_qs), d.filePath(u"sym.html"_qs));
                      return d.filePath(u"sym.html"_qs);
                  },
                  true},
        InputCase{"another_file", [](const QDir &d) { return writeFile(d.filePath(u"b.html"_qs), "y"); },
                  false},
        InputCase{"not_yet_there", [](const QDir &d) { return d.filePath(u"neu.html"_qs); }, false}),
    CaseName());

} // namespace
