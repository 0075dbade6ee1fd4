#pragma once

#include "CacheLines.h"
#include "DistinctBytes.h"
#include "FirstBodyLine.h"
#include "platform/LineRules.h"
#include "platform/TextFile.h"

#include <QByteArray> // for QByteArray
#include <QHash>      // for QHash
#include <QString>    // for QString

#include <deque>
#include <functional>
#include <vector>

// What the scan and the warnings need from the lines of a GPX export, taken as the one pass reads them: the
// third line, the first finder line from position 10 on, and of each log start from position 10 on only what
// the scan takes from the two lines after it (whether the type counts, the date text) and, for a counted log,
// the finder line three lines after it; and, unless skipped, the cache of each counted find (CacheLines).
// Memory grows with the counted finds, a few bytes each, the distinct dates and finder lines and the found
// caches, not with the file or its log starts.
class ExportLines : public LineRules
{
public:
    // Whether the cache of each find is read: for the figures (the window, --json, --stats, --html); skipped
    // where none is shown (the CLI's plain lists) and to weigh what the cache rule costs.
    enum class CacheRule { Read, Skipped };

    explicit ExportLines(CacheRule caches = CacheRule::Read);

    static ExportLines load(const QString &path, const ReadOptions &options = {},
                            CacheRule caches = CacheRule::Read);
    static ExportLines fromBytes(const QByteArray &bytes, const ReadOptions &options = {});
    static ExportLines fromSource(ByteSource &source, const QString &path, const ReadOptions &options = {});

    const TextFile &file() const { return m_file; }
    qsizetype lineCount() const { return m_file.lineCount(); }

    // The third line; throws the index error when the file has fewer than three. Taken, it is given up: the
    // run keeps the query name made from it, and no second copy of a line that may be hundreds of MB long.
    QString thirdLine() const;
    QString takeThirdLine();
    // The first line from position 10 on that holds "<groundspeak:finder", or -1, and its text.
    qsizetype finderLine() const { return m_finderLine; }
    QString finderLineText() const { return m_file.decode(m_finderText); }

    // A counted find log, in file order: a log start whose second line after holds a counted type and whose
    // line after holds the date tag. `date` is its date text in dateTexts(); `finder` the line three lines
    // after the start in logFinderLine(), when that holds "<groundspeak:finder", else -1.
    struct Find
    {
        qint32 date;
        qint32 finder;
    };
    const std::deque<Find> &finds() const { return m_finds; }
    const QString &dateText(qint32 date) const { return m_dateTexts[size_t(date)]; }
    // The line that the first log start whose type line lies beyond the file's end asks for, or -1: the
    // scan reads it after the finds before it, and fails there.
    qsizetype typeLineBeyondEnd() const;

    // For the warnings: the log starts, how many of them end their line with the start tag as an export has
    // them, and the distinct finder lines of the counted logs.
    qsizetype logStarts() const { return m_logStarts; }
    qsizetype ownLineLogStarts() const { return m_ownLineLogStarts; }
    // Log starts that did not count, although a date tag and a counted type stand among the four lines after
    // them (before the next log start): their date and type in the other order, or further down.
    qsizetype misplacedLogs() const { return m_misplacedLogs; }
    // The cache of each counted find, in the order of finds().
    const CacheLines &caches() const { return m_caches; }
    CacheLines takeCaches() { return std::move(m_caches); }

    qsizetype logFinderCount() const { return qsizetype(m_finderLines.bytes.size()); }
    QString logFinderLine(qint32 finder) const { return m_file.decode(m_finderLines.bytes[size_t(finder)]); }

    qsizetype firstSearchedLine() const override { return kFirstBodyLine; }
    std::span<const Needle> needles() const override;
    bool wantsLine(qsizetype line) const override;
    void takeLine(qsizetype line, QByteArrayView text) override;
    bool takesLines(qsizetype line) const override;
    Taken takeLines(qsizetype line, const char *begin, const char *end, const char *needle) override;

private:
    // Runs the pass that `read` makes over this object's rules, and what follows it.
    void pass(const std::function<TextFile()> &read);
    void finishLoad(TextFile file);
    qint32 internDate(QByteArrayView date);

    bool m_readCaches;
    TextFile m_file;
    QString m_third; // its bytes, held for decoding in place
    qsizetype m_finderLine = -1;
    QByteArray m_finderText;

    // A log start whose next three lines are still to come; of one that did not count, the next four.
    struct Open
    {
        qsizetype start;
        qint32 date = -1; // -1 without the date tag
        qint64 find = -1; // of m_finds, once the log counts
        // For misplacedLogs(), only once the log is known not to count: what its lines hold so far.
        bool looking = false;
        bool dateSeen = false;
        bool typeSeen = false;
    };
    void lookFurther(Open &log, QByteArrayView text, bool logStart);
    std::vector<Open> m_open;
    qsizetype m_lastStarts[2] = {-1, -1}; // the last two log starts, the only ones that can lie near the end

    std::deque<Find> m_finds;
    DistinctBytes m_dates; // the date texts, until the encoding is known
    // The dates written YYYY-MM-DD, by their digits as one number: a table of open addressing, a power of two
    // of slots at least twice the dates, each the number and its date. Eight bytes a slot keep the table of
    // thousands of dates small enough to stay in the processor's cache while the file streams through it.
    struct DateSlot
    {
        static constexpr quint32 kEmpty = 0xFFFFFFFF; // above every number of eight digits
        quint32 key = kEmpty;
        qint32 date = -1;
    };
    std::vector<DateSlot> m_dateSlots;
    qsizetype m_dateKeys = 0;
    std::vector<QString> m_dateTexts;
    DistinctBytes m_finderLines;

    qsizetype m_logStarts = 0;
    qsizetype m_ownLineLogStarts = 0;
    qsizetype m_misplacedLogs = 0;
    CacheLines m_caches;
};
