#pragma once

#include <QByteArray>     // for QByteArray
#include <QByteArrayView> // for QByteArrayView
#include <QString>        // for QString
#include <QStringView>    // for QStringView

#include <algorithm>
#include <functional>
#include <vector>

class PieceSink;

// A report as it goes out: the bytes made at once, and between them texts of the run that are written
// escaped only when the report is written, a piece at a time, from the run's own text, and bytes made only
// while the report is written. The query name of a third line of 100 MB is held once, as the run's text
// (200 MB), not once more as the report's bytes; the statistics of a million names are never held whole.
class ReportPieces
{
public:
    // Appends the bytes of `text` escaped to `out`. Given a text in pieces, never one that parts a pair of
    // surrogates, it must write what it writes for the text whole: escaping that looks at one character (or
    // one pair) at a time.
    using Escape = void (*)(QByteArray &out, QStringView text);

    ReportPieces() = default;
    explicit ReportPieces(QByteArray bytes);

    ReportPieces &operator+=(QByteArrayView bytes);
    // Taken without a copy where they begin a piece, and where they are long.
    ReportPieces &operator+=(QByteArray &&bytes);
    ReportPieces &operator+=(char c) { return *this += QByteArrayView(&c, 1); }
    ReportPieces &operator+=(const ReportPieces &more);
    // `text` is kept, not copied: a shared text, which must not change while the report is kept.
    void appendText(const QString &text, Escape escape);
    // Bytes that `generate` makes into `sink` whenever the report is written, from what it keeps (shared, so
    // that it lives as long as the report). It is run once here, into nothing: whatever memory it takes
    // while it writes (a sorted order of a million names) is then known to be there before the first byte
    // of the report goes out, where a report cut short by exhausted memory could not be started over.
    using Generate = std::function<void(PieceSink &sink)>;
    void appendGenerated(Generate generate);

    // Each piece's bytes in turn, a text's in pieces of at most kPiece code units, a generated one's in
    // pieces of about kPiece bytes, until `write` returns false; returns whether all of them were
    // taken.
    bool write(const std::function<bool(QByteArrayView)> &write) const;
    // The report in one array: for the tests and for a report that is small anyway.
    QByteArray whole() const;
    bool isEmpty() const { return m_pieces.empty(); }

    static constexpr qsizetype kPiece = qsizetype(1) << 16;

    // Calls `each` with the pieces of `text` in turn, kPiece code units each (one more where the piece
    // would part a pair of surrogates, which escaping and UTF-8 need together), until it returns false;
    // returns whether every piece was taken.
    template <typename Each> static bool eachPiece(QStringView text, Each each)
    {
        for (qsizetype at = 0; at < text.size();) {
            qsizetype n = std::min(kPiece, text.size() - at);
            if (at + n < text.size() && text[at + n - 1].isHighSurrogate())
                ++n;
            if (!each(text.sliced(at, n)))
                return false;
            at += n;
        }
        return true;
    }

private:
    struct Piece
    {
        QByteArray bytes;
        QString text;
        Escape escape = nullptr;
        Generate generate = {};
    };
    bool endsInBytes() const
    {
        return !m_pieces.empty() && !m_pieces.back().escape && !m_pieces.back().generate;
    }

    std::vector<Piece> m_pieces;
};

// Where bytes made while a report is written go: gathered into pieces of about ReportPieces::kPiece bytes,
// each handed to the report's writer once it is full.
class PieceSink
{
public:
    explicit PieceSink(const std::function<bool(QByteArrayView)> &write) : m_write(write) {}

    // Hands `bytes` on and empties them once they hold a piece; where the writer refuses them, ends the
    // making of the bytes at once, so that nothing more is made for a writer that has stopped.
    void spill(QByteArray &bytes)
    {
        if (bytes.size() >= ReportPieces::kPiece)
            give(bytes);
    }
    // Hands `bytes` on, whatever their size, and empties them (keeping their room).
    void give(QByteArray &bytes);
    void give(QByteArrayView bytes);

private:
    friend class ReportPieces;
    // Thrown through the code that makes the bytes, which may be a loop over a million texts written
    // elsewhere, and caught by ReportPieces::write().
    struct Refused
    {
    };

    const std::function<bool(QByteArrayView)> &m_write;
};
