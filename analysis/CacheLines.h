#pragma once

#include <QByteArray>     // for QByteArray
#include <QByteArrayView> // for QByteArrayView
#include <QHash>          // for QHash
#include <QString>        // for QString
#include <QStringView>    // for QStringView
#include <QtGlobal>       // for qsizetype

#include "CacheLineTags.h"
#include "CacheRecords.h"
#include "DistinctByteStore.h"
#include "platform/LineRules.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

template <class Batch> class BatchThread;

// Which cache a find belongs to: the rule, in this class alone. A find's cache is the `<wpt ` element its
// log start stands in, and a log start outside any element has none; the cache's fields are the field lines
// between the `<wpt ` line and the element's first log start (or its `<groundspeak:logs>` line), each on a
// line of its own as an export has them, the first of each holding. A log start that the lines of the finds
// count as a find (ExportLines) is a find of that cache. A missing or malformed field
// is unknown; nothing here is an error.
//
// The pass hands over the lines of the file's header and of each open cache's fields; the rest of an
// element is not walked. A cache is stored once it has a log start (CacheRecords), its distinct texts once
// each, a find in 10 bytes. Where storeAside() asks for it, the caches' fields are stored in batches on a
// thread of their own beside the pass, in the order the pass found them; endPass() waits for them.
class CacheLines
{
public:
    // Where the caches' fields are stored once storeAside() is asked for: on the thread of their own once a
    // batch of them has filled (Auto), from the first cache on and in batches of one (tests), or never.
    enum class Storing { Auto, Always, Never };
    static void force(Storing storing);

    CacheLines();
    ~CacheLines();
    // Moved only once endPass() has ended the thread, which writes into the stores where they stand.
    CacheLines(CacheLines &&);
    CacheLines &operator=(CacheLines &&);

    // Lets the caches be stored beside the pass; endPass() must then follow the pass, before finish().
    void storeAside() { m_storeAside = true; }
    // Stores what is still waiting and ends the thread; throws the error a store met, before any other.
    void endPass();

    // The lines that open and close a cache; the pass hands them over wherever they stand.
    static constexpr std::string_view kWptStart = "<wpt ";
    static constexpr std::string_view kWptEnd = "</wpt>";
    static constexpr qint8 kUnknown = -1;

    struct Cache
    {
        qint32 type = -1; // of types(), -1 unknown; likewise the others
        qint32 container = -1;
        qint32 country = -1;
        qint32 state = -1;
        qint32 owner = -1;
        qint32 hidden = 0;           // Julian day of a real date, 0 unknown
        qint8 difficulty = kUnknown; // 0 to 8 for 1, 1.5, ... 5
        qint8 terrain = kUnknown;
        bool archived = false;
    };

    // A found cache at its position; the cache -1 when no found cache has one.
    struct Position
    {
        qint32 cache = -1;
        double lat = 0;
        double lon = 0;
    };
    enum Direction { North, South, East, West };

    // The cache of a counted find, in the order of the finds; -1 for a log outside any `<wpt` element.
    struct FoundCache
    {
        qint32 cache;
        qint32 day;   // the find's date as a Julian day, 0 when it is no real date
        qint64 logId; // the log's id as a number, -1 when it is none
    };

    // Whether the pass must hand over `line`: the lines of the file's header, and the field lines of an open
    // cache until its fields are complete or its logs begin.
    bool wantsLine(qsizetype line) const;
    // Any line handed over: `<wpt ` and `</wpt>` lines, the field lines. `start` and `end` are where the
    // line's first `<wpt ` and first `</wpt>` stand, or null.
    void takeLine(qsizetype line, QByteArrayView text, const char *start, const char *end);
    // The field lines of the open cache straight from the bytes, as LineRules::takeLines() takes them: up to
    // the first line that is not whole before `needle` or `end`, or once the fields are complete.
    LineRules::Taken takeFieldLines(const char *begin, const char *end, const char *needle);
    // A log start on `line`; `rest` is its line from the start tag on.
    void logStart(qsizetype line, QByteArrayView rest);
    // The log that starts on `line` is a counted find, the next in the order of the finds; `date` is its
    // date text's index in `dates` of finish().
    void countFind(qsizetype line, qint32 date);
    // Decodes the distinct texts once the encoding is known, and drops what only the pass needed.
    void finish(const TextFile &file, const std::vector<QString> &dates);
    // The position of a `<wpt ` line from its start tag on (`rest`): false when it has none within ±90 and
    // ±180.
    static bool positionOf(QByteArrayView rest, double &lat, double &lon);

    // The counted finds, in their order; a find's day once finish() has found it.
    qsizetype findCount() const { return qsizetype(m_finds.size()); }
    FoundCache find(qsizetype index) const;
    // The found caches furthest north, south, east and west; on a tie the find first in the file.
    const std::array<Position, 4> &extremes() const { return m_extremes; }
    Cache cache(qint32 index) const;
    // A found cache's position in degrees, as floats (a metre's precision, enough for a map); NaN for both
    // when its `<wpt ` line has none or a bad one.
    std::array<float, 2> position(qint32 cache) const { return m_positions[size_t(cache)]; }
    // A null text when the cache lacks it.
    QString code(qint32 cache) const;
    QString name(qint32 cache) const;
    // The bytes of the code or the name as the file has them, before decoding; null when the cache lacks it.
    // A code kept without its "GC" is made whole in `whole`. For the figures that look at many caches' texts,
    // which are mostly ASCII and then need no decoding.
    QByteArrayView codeBytes(qint32 cache, QByteArray &whole) const;
    QByteArrayView nameBytes(qint32 cache, QByteArray &whole) const;
    // Distinct decoded texts, one after another in one buffer, each found by where it ends: a list may hold
    // a text per cache. Kept as UTF-8, not UTF-16: the texts of an export are nearly all ASCII, and a
    // million distinct countries and states take 54 MB as code units and 27 MB as bytes. A lone
    // surrogate (a text is any sequence of code units) is written as the three bytes of its code point, so
    // that every text comes back as it went in. A text is decoded where it is shown or written; an empty
    // text is a null one.
    class TextList
    {
    public:
        TextList() = default;
        TextList(const TextList &) = delete;
        TextList &operator=(const TextList &) = delete;
        TextList(TextList &&) = default;
        TextList &operator=(TextList &&) = default;

        size_t size() const { return m_ends.size(); }
        bool empty() const { return m_ends.empty(); }
        // The text's bytes: alike texts have alike bytes.
        QByteArrayView bytes(size_t index) const
        {
            const qsizetype begin = index == 0 ? 0 : end(index - 1);
            return QByteArrayView(m_bytes.data() + begin, end(index) - begin);
        }
        QString operator[](size_t index) const { return decoded(bytes(index)); }
        // The bytes the list holds: its texts' bytes and an end per text.
        qsizetype storedBytes() const
        {
            return qsizetype(m_bytes.capacity() + (m_ends.capacity() + m_wraps.capacity()) * sizeof(quint32));
        }
        // Room for `texts` texts of `bytes` bytes in all, as bytesOf() counts them.
        void reserve(qsizetype texts, qsizetype bytes);
        void append(QStringView text);
        // A text given as its bytes, as bytes() gives them (ASCII is its own).
        void appendBytes(QByteArrayView bytes);
        // Whether no two texts are alike and none is empty, as finish() makes the lists of the fields that
        // many caches share; the owners' list has a text per distinct byte sequence of the file.
        bool distinct() const { return m_distinct; }
        void setDistinct() { m_distinct = true; }
        // Gives back the room reserved where it is more than twice what the texts take.
        void releaseSpare();
        // How many bytes `text` takes in the list, and those bytes.
        static qsizetype bytesOf(QStringView text);
        static void appendBytesOf(QByteArray &to, QStringView text);
        static QString decoded(QByteArrayView bytes);
        // Whether the text of `a` comes before that of `b` as QStrings compare them: by UTF-16 code unit,
        // which for characters beyond U+FFFF is not the order of their bytes.
        static bool before(QByteArrayView a, QByteArrayView b);

    private:
        // Ends of 4 bytes: where a list passes another 4 GiB, the number of the text that does is noted.
        qsizetype end(size_t index) const
        {
            const auto wraps =
                std::upper_bound(m_wraps.begin(), m_wraps.end(), quint32(index)) - m_wraps.begin();
            return qsizetype(m_ends[index]) + (qsizetype(wraps) << 32);
        }
        void ended();

        std::vector<char> m_bytes;
        std::vector<quint32> m_ends;
        std::vector<quint32> m_wraps;
        bool m_distinct = false;
    };

    const TextList &types() const { return m_types.texts; }
    const TextList &containers() const { return m_containers.texts; }
    const TextList &countries() const { return m_countries.texts; }
    const TextList &states() const { return m_states.texts; }
    const TextList &owners() const { return m_owners.texts; }

private:
    // Distinct texts: their bytes while the pass runs, their decoded texts after it.
    struct Texts
    {
        DistinctByteStore distinct;
        TextList texts;
        qint32 intern(QByteArrayView text) { return distinct.intern(text); }
    };

    struct Open
    {
        qsizetype line = -1; // of its `<wpt ` line, -1 outside any element
        bool fieldsDone = true;
        bool archived = false;
        bool hasPosition = false;
        double lat = 0;
        double lon = 0;
        unsigned seen = 0; // a bit per field of CacheLineTags
        // Where each seen field's text stands in m_fieldBytes; a length of -1 for an element split over
        // lines.
        qint32 fieldAt[CacheLineTags::FieldCount] = {};
        qint32 fieldLength[CacheLineTags::FieldCount] = {};
        qint32 stored = -1; // of m_records, once it has a log start
    };

    void resetOpen();
    QByteArrayView field(int f) const { return fieldOf(m_open, m_fieldBytes.data(), f); }
    static QByteArrayView fieldOf(const Open &open, const char *bytes, int f);
    void openCache(qsizetype line, QByteArrayView rest);
    // A line of the open cache: a field when its text, after its blanks, begins with a field's tag.
    void takeFieldLine(QByteArrayView line);
    // A line's text from its first tag on, and which of the line tags that is.
    void takeField(QByteArrayView text, int tag);
    qint32 storeOpen();
    // Stores a cache with its fields' texts in `bytes`, as storeOpen() leaves them, and gives its number.
    qint32 storeFields(const Open &open, const char *bytes);
    QString decoded(QByteArrayView text) const;

    // Caches left open by the pass, their field texts one after another, to be stored in this order.
    struct StoreBatch
    {
        std::vector<std::pair<Open, size_t>> caches; // each with where its texts begin in `bytes`
        std::string bytes;
        void clear()
        {
            caches.clear();
            bytes.clear();
        }
        friend void swap(StoreBatch &a, StoreBatch &b) noexcept
        {
            a.caches.swap(b.caches);
            a.bytes.swap(b.bytes);
        }
    };
    void storeBatch(const StoreBatch &batch);
    void handOverStores();

    Open m_open;
    std::string m_fieldBytes; // the open cache's field texts, one after another
    // Log starts whose type line is still to come, with their cache.
    struct Pending
    {
        qsizetype line;
        qint32 cache;
        qint64 logId;
        bool hasPosition;
        double lat;
        double lon;
    };
    std::vector<Pending> m_pending;

    CacheRecords m_records;
    std::deque<std::array<float, 2>> m_positions; // latitude, longitude per cache

    // The fields that most caches share with many others, as one combination: their texts' bytes joined while
    // the pass runs, their numbers in the four lists after it.
    DistinctByteStore m_combinations;
    std::string m_combination; // the open cache's, being joined
    std::vector<std::array<qint32, 4>> m_combinationTexts;
    Texts m_types, m_containers, m_countries, m_states, m_owners;

    // A find as kept, in 10 bytes: a log id that 32 bits do not hold, and a date text whose index 16 bits do
    // not hold, stand apart by the find's number. Its day is its date text's, found once per date text.
#pragma pack(push, 2)
    struct Find
    {
        qint32 cache;
        quint32 logId;
        quint16 date;
    };
#pragma pack(pop)
    static_assert(sizeof(Find) == 10);
    static constexpr quint32 kNoLogId = 0xFFFFFFFF;
    static constexpr quint32 kWideLogId = 0xFFFFFFFE;
    static constexpr quint16 kWideDate = 0xFFFF;
    std::deque<Find> m_finds;
    std::vector<std::pair<quint64, qint64>> m_wideLogIds; // by find, ascending
    std::vector<std::pair<quint64, qint32>> m_wideDates;
    std::vector<qint32> m_days; // per date text its Julian day, 0 when it is no real date
    std::array<Position, 4> m_extremes;
    TextFile m_file; // for its encoding

    bool m_storeAside = false;
    qint32 m_storedCount = 0; // caches stored or waiting to be
    StoreBatch m_batch;
    // Last, so that it is ended first: its thread writes the stores above.
    std::unique_ptr<BatchThread<StoreBatch>> m_storing;
};
