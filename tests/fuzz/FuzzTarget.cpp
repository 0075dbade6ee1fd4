#include "FuzzTarget.h"

#include "TestSupport.h"

#include "analysis/Global_Unit.h"
#include "analysis/ReportView.h"
#include "analysis/RunWarnings.h"
#include "analysis/Statistics.h"
#include "platform/RunError.h"
#include "platform/TextCollator.h"
#include "report/HtmlReport.h"
#include "report/RunSummary.h"
#include "text/hfunctions.h"

#include <QByteArray>       // for QByteArray
#include <QString>          // for QString
#include <QStringDecoder>   // for QStringDecoder
#include <QStringList>      // for QStringList
#include <QXmlStreamReader> // for QXmlStreamReader
#include <QtGlobal>         // for qputenv

#include <archive.h>
#include <archive_entry.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

using Label = RunView::Label;
using Pane = RunView::Pane;

// The file a run opens lives in memory: an input then costs no disk, and nothing is left behind after a
// crash.
class MemoryFile
{
public:
    MemoryFile() : m_fd(memfd_create("fundtage-fuzz", 0))
    {
        if (m_fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
    }

    QString write(const std::uint8_t *data, std::size_t size)
    {
        if (ftruncate(m_fd, 0) != 0 || (size > 0 && pwrite(m_fd, data, size, 0) != ssize_t(size))) {
            std::perror("memfd write");
            std::abort();
        }
        return QStringLiteral("/proc/self/fd/%1").arg(m_fd);
    }

private:
    int m_fd;
};

struct Shown
{
    std::array<QString, 5> labels;
    std::array<QStringList, 3> panes;
    QString error;
    // An archive that cannot be analysed: any German archive or file error will do.
    bool archiveError = false;
};

// The entries' names as the central directory lists them, read here byte by byte from the end record on
// (libarchive's readers give the local headers' names); nullopt when the central directory does not hold
// together (its entries do not fill it, or their number is not the end record's), an empty optional list
// never. A Zip64 archive's numbers are taken from its Zip64 end record, which the locator in front of the end
// record points to. Archives with a comment, and Zip64 archives whose locator or record is not where it
// should be, leave the question open: `open` is set and nothing is judged.
std::optional<QStringList> centralNames(const QByteArray &zip, bool &open)
{
    open = false;
    const auto u16 = [&zip](qsizetype at) {
        return unsigned(quint8(zip[at])) | unsigned(quint8(zip[at + 1])) << 8;
    };
    const auto u32 = [&](qsizetype at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    const auto u64 = [&](qsizetype at) { return quint64(u32(at)) | quint64(u32(at + 4)) << 32; };
    const qsizetype end = zip.size() - 22;
    if (end < 0 || !zip.mid(end).startsWith("PK\x05\x06") || u16(end + 20) != 0) {
        open = true;
        return std::nullopt;
    }
    quint64 count = u16(end + 10), size = u32(end + 12), offset = u32(end + 16);
    qsizetype directoryEnd = end;
    if (count == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF) {
        const qsizetype locator = end - 20;
        const quint64 record = locator >= 0 ? u64(locator + 8) : 0;
        if (locator < 0 || !zip.mid(locator).startsWith("PK\x06\x07") || record + 56 > quint64(locator) ||
            !zip.mid(qsizetype(record)).startsWith("PK\x06\x06")) {
            open = true;
            return std::nullopt;
        }
        const auto at = qsizetype(record);
        count = u64(at + 32);
        size = u64(at + 40);
        offset = u64(at + 48);
        directoryEnd = at;
    }
    if (offset > quint64(directoryEnd) || size > quint64(directoryEnd) - offset)
        return std::nullopt;
    QStringList names;
    qsizetype at = qsizetype(offset);
    const auto stop = qsizetype(offset + size);
    while (at < stop) {
        if (at + 46 > stop || !zip.mid(at, 4).startsWith("PK\x01\x02"))
            return std::nullopt;
        const qsizetype nameLength = u16(at + 28), extra = u16(at + 30), comment = u16(at + 32);
        names.append(QString::fromUtf8(zip.mid(at + 46, nameLength)));
        at += 46 + nameLength + extra + comment;
    }
    if (at != stop || quint64(names.size()) != count)
        return std::nullopt;
    return names;
}

// unzip finds the end record under a comment of up to 65,535 bytes, libarchive's reader in the archive's last
// 16 KiB only: it is given the archive up to the end of that record. An end record whose comment runs past
// the end of the file tells an archive cut short (libarchive would not notice): nullopt.
std::optional<QByteArray> upToEndRecord(const QByteArray &zip)
{
    const qsizetype last = zip.size() - 22;
    for (qsizetype at = last; at >= 0 && at >= last - 0xFFFF; --at) {
        const QByteArrayView record = QByteArrayView(zip).sliced(at, 22);
        if (record.startsWith("PK\x05\x06") &&
            at + 22 + (unsigned(quint8(record[20])) | unsigned(quint8(record[21])) << 8) <= zip.size())
            return zip.left(at + 22);
    }
    return std::nullopt;
}

// The member an archive is analysed by, unpacked whole in memory with libarchive's plain calls, and the rules
// for choosing it applied to the list of names; nullopt when the run must end with an archive error. An
// archive whose central directory names other entries than its local headers do is damaged.
std::optional<QByteArray> memberOf(const QByteArray &zip)
{
    // From a file, which the run's file is: the members from the central directory, the data through the
    // local headers.
    archive *a = archive_read_new();
    archive_read_support_format_zip_seekable(a);
    std::optional<QByteArray> member;
    QStringList entryNames;
    int members = 0;
    const std::optional<QByteArray> read = upToEndRecord(zip);
    bool broken = !read || archive_read_open_memory(a, read->constData(), size_t(read->size())) != ARCHIVE_OK;
    archive_entry *entry = nullptr;
    while (!broken) {
        const int status = archive_read_next_header(a, &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN) {
            broken = true;
            break;
        }
        const char *raw = archive_entry_pathname_utf8(entry);
        const QString name = QString::fromUtf8(raw ? raw : archive_entry_pathname(entry));
        entryNames.append(name);
        if (archive_entry_filetype(entry) != AE_IFREG || !name.endsWith(u".gpx", Qt::CaseInsensitive) ||
            name.endsWith(u"-wpts.gpx", Qt::CaseInsensitive))
            continue;
        if (++members > 1 || archive_entry_is_encrypted(entry))
            continue;
        QByteArray data;
        char block[4096];
        la_ssize_t got;
        while ((got = archive_read_data(a, block, sizeof block)) > 0)
            data.append(block, qsizetype(got));
        if (got < 0)
            broken = true;
        else
            member = data;
    }
    archive_read_free(a);
    if (broken || members != 1)
        return std::nullopt;
    // libarchive's names are the local headers': each must be its central directory entry's.
    bool open = false;
    const std::optional<QStringList> central = centralNames(zip, open);
    if (!open && central != entryNames)
        return std::nullopt;
    return member;
}

// What a run must show, worked out from the rules with plain string operations on the whole decoded text.
// It shares nothing with the loader's byte-level line index and search, nor with the list's deferred sorting,
// so a shortcut there that changes a result shows up as a difference. The finder is carried between runs.
class Model
{
public:
    Shown run(const QByteArray &bytes, const QString &path);

private:
    Shown runText(const QByteArray &bytes, const QString &path);

    QString m_finderId;
    QString m_finderName;
};

// QString::left() of a negative count gives the whole text; the rules want the empty one.
QString before(const QString &text, qsizetype index)
{
    return index < 0 ? QString() : text.left(index);
}

Shown Model::run(const QByteArray &bytes, const QString &path)
{
    Shown e;
    e.labels[size_t(Label::lblAnzZeilen)] = QStringLiteral("0");
    if (bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06")) {
        const std::optional<QByteArray> member = memberOf(bytes);
        if (!member) {
            e.archiveError = true;
            return e;
        }
        // A member that is itself an archive is read as text.
        return runText(*member, path);
    }
    return runText(bytes, path);
}

Shown Model::runText(const QByteArray &bytes, const QString &path)
{
    Shown e;
    e.labels[size_t(Label::lblAnzZeilen)] = QStringLiteral("0");
    const QStringList lines = referenceLines(bytes);
    const qsizetype n = lines.size();
    e.labels[size_t(Label::lblAnzZeilen)] = QString::number(n);
    if (n < 3) {
        e.error = RunError::index(2, n, path).message();
        return e;
    }

    QString name = TrimSpaces(lines[2]);
    if (name.contains(u"<name>"))
        name = name.mid(6);
    name = name.contains(u"</name>") ? before(name, name.indexOf(u"</name>")) : name;
    e.labels[size_t(Label::lblPQ)] = decodeCharacterReferences(name);

    for (qsizetype i = 10; i < n; ++i) {
        if (lines[i].contains(u"<groundspeak:finder")) {
            QString line = lines[i];
            line = line.mid(line.indexOf(u'"') + 1);
            const qsizetype q = line.indexOf(u'"');
            m_finderId = decodeCharacterReferences(before(line, q));
            line = line.mid(q < 0 ? 1 : q + 2);
            m_finderName = decodeCharacterReferences(before(line, line.indexOf(u'<')));
            break;
        }
    }
    e.labels[size_t(Label::lblFinder)] = m_finderId + QStringLiteral(" - ") + m_finderName;

    static const std::array<QString, 3> counted{
        QStringLiteral("<groundspeak:type>Found it</groundspeak:type>"),
        QStringLiteral("<groundspeak:type>Attended</groundspeak:type>"),
        QStringLiteral("<groundspeak:type>Webcam Photo Taken</groundspeak:type>"),
    };
    QStringList dates;
    for (qsizetype i = 10; i < n; ++i) {
        if (!lines[i].contains(u"<groundspeak:log id"))
            continue;
        if (i + 2 >= n) {
            e.error = RunError::index(i + 2, n, path).message();
            return e;
        }
        if (std::none_of(counted.begin(), counted.end(),
                         [&](const QString &t) { return lines[i + 2].contains(t); }))
            continue;
        const qsizetype p = lines[i + 1].indexOf(u"<groundspeak:date>");
        if (p < 0)
            continue;
        const QString rest = lines[i + 1].mid(p + 18);
        dates.append(before(rest, rest.indexOf(u'T')));
    }

    // Each date placed on arrival ahead of those that compare equal to it.
    const TextCollator collator;
    QStringList sorted;
    for (const QString &date : dates) {
        const auto at =
            std::lower_bound(sorted.begin(), sorted.end(), date,
                             [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
        sorted.insert(at, date);
    }
    e.panes[size_t(Pane::RichEdit1)] = sorted;
    e.labels[size_t(Label::lblAnz)] = QString::number(dates.size());

    std::array<qint64, 2000> days{};
    for (qsizetype i = 0; i < sorted.size();) {
        qsizetype j = i;
        while (j < sorted.size() && sorted[j] == sorted[i])
            ++j;
        e.panes[size_t(Pane::RichEdit2)].append(sorted[i] + u'\t' + QString::number(j - i));
        if (j - i < 2000)
            ++days[size_t(j - i)];
        i = j;
    }
    for (int v = 1; v < 2000; ++v) {
        if (days[size_t(v)] > 0)
            e.panes[size_t(Pane::RichEdit3)].append(QString::number(v) + u'\t' +
                                                    QString::number(days[size_t(v)]));
    }
    e.labels[size_t(Label::lblTage)] = QString::number(e.panes[size_t(Pane::RichEdit3)].size());
    return e;
}

[[noreturn]] void fail(const char *what, const QString &expected, const QString &actual)
{
    std::fprintf(stderr, "Abweichung bei %s\nerwartet: %s\nerhalten: %s\n", what,
                 expected.toUtf8().constData(), actual.toUtf8().constData());
    std::abort();
}

void compare(const Shown &expected, const ReportView &view, const QString &error)
{
    const bool archiveError = error.startsWith(u"Das ZIP-Archiv") || error.startsWith(u"Im ZIP-Archiv") ||
                              error.contains(u"im ZIP-Archiv");
    if (expected.archiveError ? !archiveError : error != expected.error)
        fail("der Fehlermeldung", expected.error, error);
    for (size_t i = 0; i < 5; ++i) {
        if (view.label(Label(i)) != expected.labels[i])
            fail(qPrintable(labelName(Label(i))), expected.labels[i], view.label(Label(i)));
    }
    for (size_t i = 0; i < 3; ++i) {
        if (view.pane(Pane(i)) != expected.panes[i])
            fail(qPrintable(paneName(Pane(i))), expected.panes[i].join(u'\n'),
                 view.pane(Pane(i)).join(u'\n'));
    }
}

// The table's shape after a completed distribution is the same whatever the input.
void checkTable(const SharedState &state)
{
    bool ok =
        state.CountTableUsed == 1999 && state.CountTableCapacity == 2048 && state.CountTable.size() == 2048;
    for (size_t r = 0; ok && r < state.CountTable.size(); ++r)
        ok = r < 1999 ? state.CountTable[r][0] == qint32(r + 1)
                      : state.CountTable[r] == std::array<qint32, 2>{0, 0};
    if (!ok)
        fail("CountTable", QStringLiteral("1999 von 2048 Zeilen"),
             QStringLiteral("%1 von %2 Zeilen").arg(state.CountTableUsed).arg(state.CountTableCapacity));
}

// Whatever dates and names a file has: the statistics count every find once, and the report page parses.
void checkStatistics(const SharedState &state, const ReportView &view)
{
    const FindStatistics stats = computeStatistics(*state.DateList);
    if (stats.finds + stats.undatedFinds != state.DateList->Count())
        fail("der Statistik", QString::number(state.DateList->Count()),
             QString::number(stats.finds + stats.undatedFinds));
    QXmlStreamReader page(htmlReport(
        summaryOf(QStringLiteral("fuzz.gpx"), view, finderParts(state, view), state.facts), stats));
    while (!page.atEnd())
        page.readNext();
    if (page.hasError())
        fail("der Berichtsseite", QStringLiteral("wohlgeformt"), page.errorString());
}

void runAndCompare(SharedState &state, Model &model, MemoryFile &file, const std::uint8_t *data,
                   std::size_t size)
{
    const QString path = file.write(data, size);
    ReportView view;
    const QString error = reportRun(state, view, path);
    if (!error.isNull() && error.isEmpty())
        fail("der Fehlermeldung", QStringLiteral("eine Meldung"), error);
    compare(model.run(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), path), view, error);
    if (error.isEmpty()) {
        checkTable(state);
        checkStatistics(state, view);
    }
}

MemoryFile &memoryFile(int which)
{
    static MemoryFile files[2];
    return files[which];
}

} // namespace

void FuzzSetUp()
{
    qputenv("LC_ALL", "de_DE.UTF-8"); // the collation locale, and with it the date order
    if (!QStringDecoder("windows-1252").isValid()) {
        std::fprintf(stderr, "Qt kennt windows-1252 nicht (ohne ICU gebaut?)\n");
        std::abort();
    }
}

void FuzzOneRun(const std::uint8_t *data, std::size_t size)
{
    SharedState state;
    state.createLists();
    Model model;
    runAndCompare(state, model, memoryFile(0), data, size);
    state.releaseLists();
}

void FuzzArchivedRun(const std::uint8_t *data, std::size_t size)
{
    // The first byte picks how the member is stored, the rest is its content; what the run shows must be
    // what the content alone gives.
    static const char *const kOptions[] = {nullptr, "zip:compression=store", "zip:zip64",
                                           "zip:compression=store,zip:zip64"};
    const char *options = size > 0 ? kOptions[data[0] % 4] : nullptr;
    const QByteArray content(reinterpret_cast<const char *>(data + (size > 0)), qsizetype(size - (size > 0)));
    const QByteArray zip = zipArchive({{QStringLiteral("funde.gpx"), content}}, options);
    SharedState state;
    state.createLists();
    Model model;
    runAndCompare(state, model, memoryFile(0), reinterpret_cast<const std::uint8_t *>(zip.constData()),
                  std::size_t(zip.size()));
    state.releaseLists();
}

void FuzzTwoRuns(const std::uint8_t *data, std::size_t size)
{
    // The seeds join their two files with this line; inputs without it are split in the middle.
    constexpr std::string_view marker = "\nFUNDTAGE-NEXT\n";
    const std::string_view all(reinterpret_cast<const char *>(data), size);
    std::size_t firstSize = all.find(marker);
    std::size_t secondStart = firstSize + marker.size();
    if (firstSize == std::string_view::npos)
        firstSize = secondStart = size / 2;

    SharedState state;
    state.createLists();
    Model model;
    runAndCompare(state, model, memoryFile(0), data, firstSize);
    runAndCompare(state, model, memoryFile(1), data + secondStart, size - secondStart);
    state.releaseLists();
}
