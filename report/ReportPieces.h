#pragma once

#include <QByteArray>     // for QByteArray
#include <QByteArrayView> // for QByteArrayView
#include <QString>        // for QString
#include <QStringView>    // for QStringView

#include <algorithm>
#include <functional>
#include <vector>

// A report as it goes out: the bytes made at once, and between them texts of the run that are written
// escaped only when the report is written, a piece at a time, from the run's own text. The query name of a
// third line of 100 MB is held once, as the run's text (200 MB), not once more as the report's bytes.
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

    // Each piece's bytes in turn, a text's in pieces of at most kPiece code units, until `write` returns
    // false; returns whether all of them were taken.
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
    };
    std::vector<Piece> m_pieces;
};
