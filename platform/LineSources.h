#pragma once

#include <QByteArray> // for QByteArray
#include <QString>    // for QString

#include "ByteSearch.h"

#include <string_view>
#include <vector>

class LineRules;
class Utf8Check;

// A source of lines for one encoding: fed the file's bytes read by read, it splits them into lines (at CR, LF
// or CR LF; the first NUL ends the text; a break at the very end adds no line) and hands the rules what they
// ask for. Throws the run's error when the file has more lines than a 32-bit count holds.
class LineSource
{
public:
    virtual ~LineSource() = default;
    virtual void feed(const char *data, qsizetype size) = 0;
    virtual void finish() = 0;
    // Whether bytes still to come can change what the pass gives: not once the text has ended, unless the
    // encoding is still to be decided and a line handed over holds bytes it would decode differently.
    virtual bool wantsMore() const = 0;
    virtual qsizetype lineCount() const = 0;
};

// 8-bit text: UTF-8 or Windows-1252. Lines that the rules do not ask for are passed over at the speed of
// counting their breaks; only the lines around a needle are walked.
class EightBitLines : public LineSource
{
public:
    // Without `check` the encoding is known already.
    EightBitLines(LineRules &rules, Utf8Check *check, const QString &path);

    void feed(const char *data, qsizetype size) override;
    // The same for bytes that the check, if there is one, has been given already, and whose first NUL was
    // looked for with it: it stands at `text`, or `text` is `size`.
    void feedChecked(const char *data, qsizetype size, qsizetype text);
    void finish() override;
    bool wantsMore() const override;
    qsizetype lineCount() const override { return m_line; }

private:
    void beginLine();
    void startWalk(const char *from, const char *to);
    const char *walkLine(const char *p, const char *e);
    void endLine(QByteArrayView text);
    const char *skipLines(const char *p, const char *e);
    void countLines(qsizetype lines);
    void refreshNeedles();
    const char *nextNeedle(const char *p, const char *e);

    LineRules &m_rules;
    Utf8Check *m_check;
    TextSearch::BreakFunction m_findBreak = TextSearch::breakFunction(); // asked again for each read
    QString m_path;
    qsizetype m_line = 0;
    bool m_lineHasBytes = false;
    bool m_slow = true;
    bool m_gather = false;
    bool m_seam = false;
    bool m_skipLf = false;
    bool m_ended = false;
    bool m_handedNonAscii = false;
    QByteArray m_current;              // the walked line's bytes, when a read boundary cut it
    const char *m_lineBegin = nullptr; // where the walked line begins in this read, if it does
    QByteArray m_partial;              // the skipped line's bytes from earlier reads, or their end
    // The needles as last asked for.
    const void *m_needlesSeen = nullptr;
    size_t m_needleCount = size_t(-1);
    std::vector<std::string_view> m_needleTexts;
    qsizetype m_seamLength = 0; // the longest needle's length less one
    bool m_wholeLines = false;  // whether a needle asks for whole lines
    // The first needle at or after m_needleFrom in this read, as last searched; m_needleFrom null when the
    // read or the needles changed since.
    const char *m_needleFrom = nullptr;
    const char *m_needleAt = nullptr;
};

// UTF-16, little- or big-endian: each read converted to UTF-8 and handed to an 8-bit source, so that UTF-16
// text goes through the same one pass. An unpaired surrogate becomes U+FFFD; an odd last byte is dropped.
class Utf16Lines : public LineSource
{
public:
    Utf16Lines(EightBitLines &target, bool bigEndian) : m_target(target), m_bigEndian(bigEndian) {}

    void feed(const char *data, qsizetype size) override;
    void finish() override;
    bool wantsMore() const override { return m_target.wantsMore(); }
    qsizetype lineCount() const override { return m_target.lineCount(); }

private:
    void put(char32_t code);

    EightBitLines &m_target;
    bool m_bigEndian;
    int m_oddByte = -1;      // a unit's first byte that the read before ended with
    char16_t m_highUnit = 0; // a leading surrogate that waits for its trailing one
    QByteArray m_utf8;
    char *m_out = nullptr;
};
