/*
 * Keeps a report as an ordered list of pieces, each holding bytes, a text with its escape
 * function, or a generator. write() walks the list and turns the last two into bytes as it reaches
 * them. PieceSink carries a generator's output to the writer; when that declines, Refused unwinds
 * the generator and write() returns false.
 */
#include "ReportPieces.h"

void PieceSink::give(QByteArray &bytes)
{
    // The view selects the other overload; `bytes` itself would call this one again without end.
    give(QByteArrayView(bytes));
    bytes.resize(0);
}

void PieceSink::give(QByteArrayView bytes)
{
    if (!bytes.isEmpty() && !m_write(bytes))
        throw Refused();
}

ReportPieces::ReportPieces(QByteArray bytes)
{
    if (!bytes.isEmpty())
        m_pieces.push_back({std::move(bytes), QString(), nullptr});
}

ReportPieces &ReportPieces::operator+=(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return *this;
    // write() ignores the bytes of a text or generated piece, so after one a new piece begins.
    if (!endsInBytes())
        m_pieces.push_back({});
    m_pieces.back().bytes += bytes;
    return *this;
}

ReportPieces &ReportPieces::operator+=(QByteArray &&bytes)
{
    // A long block (the statistics of a million texts) is a piece of its own rather than copied onto the
    // bytes before it.
    if (!bytes.isEmpty() && (!endsInBytes() || bytes.size() >= kPiece))
        m_pieces.push_back({std::move(bytes), QString(), nullptr});
    else
        *this += QByteArrayView(bytes);
    return *this;
}

ReportPieces &ReportPieces::operator+=(const ReportPieces &more)
{
    // A generated piece is copied directly, without repeating the trial run of appendGenerated().
    for (const Piece &piece : more.m_pieces) {
        if (piece.escape)
            appendText(piece.text, piece.escape);
        else if (piece.generate)
            m_pieces.push_back(piece);
        else
            *this += piece.bytes;
    }
    return *this;
}

void ReportPieces::appendText(const QString &text, Escape escape)
{
    if (!text.isEmpty())
        m_pieces.push_back({QByteArray(), text, escape});
}

void ReportPieces::appendGenerated(Generate generate)
{
    // A named object, because the sink keeps only a reference to it.
    const std::function<bool(QByteArrayView)> nowhere = [](QByteArrayView) { return true; };
    PieceSink sink(nowhere);
    generate(sink);
    m_pieces.push_back({QByteArray(), QString(), nullptr, std::move(generate)});
}

bool ReportPieces::write(const std::function<bool(QByteArrayView)> &write) const
{
    QByteArray escaped;
    for (const Piece &piece : m_pieces) {
        if (piece.generate) {
            PieceSink sink(write);
            try {
                piece.generate(sink);
            } catch (const PieceSink::Refused &) {
                return false;
            }
            continue;
        }
        if (!piece.escape) {
            if (!write(piece.bytes))
                return false;
            continue;
        }
        // 150000 code units go out as 65536, 65536 and 18928, unless a surrogate pair shifts a
        // cut. All share one buffer, so a view holds only during its call.
        const bool all = eachPiece(piece.text, [&](QStringView text) {
            escaped.resize(0);
            piece.escape(escaped, text);
            return write(escaped);
        });
        if (!all)
            return false;
    }
    return true;
}

QByteArray ReportPieces::whole() const
{
    QByteArray out;
    write([&out](QByteArrayView bytes) {
        out += bytes;
        return true;
    });
    return out;
}
