#pragma once

#include <QByteArrayView> // for QByteArrayView
#include <QtGlobal>       // for qsizetype

#include <span>
#include <string_view>

// What a client of the line pass needs from the lines, asked by the pass as it goes. The pass knows lines and
// encodings; the rules know what the lines mean. Lines are counted from 0, and their bytes are 8-bit text
// (UTF-8 or Windows-1252, the encoding decided only at the end) without the line break.
//
// The pass hands over every line that the rules want, and every line from firstSearchedLine() on that holds
// one of the needles; all other lines it only counts, at the speed of counting their breaks. Needles are
// ASCII, so that a search in the bytes finds what a search in the text would.
class LineRules
{
public:
    struct Needle
    {
        std::string_view text;
        // Whether a line holding it is needed whole; otherwise only from the needle on.
        bool wholeLine;
    };

    virtual ~LineRules() = default;

    // The first line in which needles count.
    virtual qsizetype firstSearchedLine() const = 0;
    // The needles looked for now; asked again after each line handed over.
    virtual std::span<const Needle> needles() const = 0;
    // Asked when line `line` begins. Beyond the first searched line a line can be wanted only when the line
    // before it was handed over: the pass skips ahead to the next needle otherwise.
    virtual bool wantsLine(qsizetype line) const = 0;
    // A wanted line or one holding a needle; `text` is valid during the call only. A line handed over for a
    // needle whose wholeLine is false may lack what stands before the needle.
    virtual void takeLine(qsizetype line, QByteArrayView text) = 0;

    // Lines the rules read straight from the bytes, where a run of short wanted lines would cost more handed
    // over one by one. Asked where wanted line `line` (from the first searched line on) begins, when
    // takesLines() says so; [begin, end) is the rest of the read, without a NUL, and `needle` where the first
    // needle at or after `begin` stands in it (`end` when none does). The rules may take whole lines from
    // `begin` on that they would have been handed, each ended by CR, LF or CR LF before `needle`, so that
    // none holds a needle; they say where the lines they took end (after the last one's break) and how many
    // they took.
    struct Taken
    {
        const char *end;
        qsizetype lines;
    };
    // Whether the rules would take lines where wanted line `line` begins: only then does the pass look for
    // the next needle and call takeLines().
    virtual bool takesLines(qsizetype line) const
    {
        Q_UNUSED(line);
        return false;
    }
    virtual Taken takeLines(qsizetype line, const char *begin, const char *end, const char *needle)
    {
        Q_UNUSED(line);
        Q_UNUSED(end);
        Q_UNUSED(needle);
        return {begin, 0};
    }
};
