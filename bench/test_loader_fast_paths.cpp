// The loader's word-at-a-time and sixteen-bytes-at-a-time paths, which the benchmark work added, against
// plain rules: every position of a sequence relative to the blocks those paths step in, up to the file's end.

#include "platform/TextFile.h"

#include <QByteArray> // for QByteArray
#include <QString>    // for QString

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Utf8Case
{
    const char *name;
    const char *sequence;
    bool valid;
};

constexpr Utf8Case kSequences[] = {
    {"two_bytes", "\xC3\xB6", true},
    {"three_bytes", "\xE2\x82\xAC", true},
    {"four_bytes", "\xF0\x9F\x98\x80", true},
    {"stray_byte", "\xFF", false},
    {"lead_without_continuation",
     "\xC3"
     "A",
     false},
    {"overlong", "\xE0\x80\x80", false},
    {"surrogate", "\xED\xA0\x80", false},
    {"above_U+10FFFF", "\xF4\x90\x80\x80", false},
};

TEST(LoaderFastPaths, JudgesUtf8WhereverTheSequenceLies)
{
    for (const Utf8Case &c : kSequences) {
        for (int before = 0; before <= 72; ++before) {
            for (int after = 0; after <= 20; ++after) {
                const QByteArray bytes =
                    QByteArray(before, 'a') + QByteArray(c.sequence) + QByteArray(after, 'b');
                const auto want = c.valid ? TextFile::Encoding::Utf8 : TextFile::Encoding::Windows1252;
                ASSERT_EQ(TextFile::fromBytes(bytes).encoding(), want)
                    << c.name << " after " << before << " bytes, " << after << " bytes follow";
            }
        }
    }
    // A sequence cut off by the end of the file.
    for (int before = 0; before <= 40; ++before) {
        ASSERT_EQ(TextFile::fromBytes(QByteArray(before, 'a') + "\xE2\x82").encoding(),
                  TextFile::Encoding::Windows1252)
            << before;
    }
}

qsizetype lineContaining(const TextFile &file, const std::string &needle, qsizetype from)
{
    for (qsizetype i = from; i < file.lineCount(); ++i) {
        if (file.line(i).contains(QString::fromStdString(needle)))
            return i;
    }
    return -1;
}

// The needle at every offset, after decoys that match its first and last byte but not its middle, and up to
// the very end of the text.
TEST(LoaderFastPaths, FindsTheNeedleWhereverItLies)
{
    const std::string needle = "<groundspeak:log id";
    // Each differs from the needle in one byte: the second, one in the middle, the last but one.
    const std::vector<std::string> decoys{"<Groundspeak:log id", "<groundspeak:lug id",
                                          "<groundspeak:log Id"};
    std::vector<std::string> fillers = decoys;
    fillers.insert(fillers.end(), {"x", "\r\n"});
    for (const std::string &filler : fillers) {
        for (int offset = 0; offset <= 64; ++offset) {
            for (int after = 0; after <= 18; ++after) {
                std::string text;
                while (int(text.size()) < offset)
                    text += filler;
                text.resize(size_t(offset));
                text += needle + std::string(size_t(after), 'y');
                const TextFile file = TextFile::fromBytes(QByteArray::fromStdString(text));
                const qsizetype hit = lineContaining(file, needle, 0);
                ASSERT_GE(hit, 0);
                std::vector<std::string> searches = decoys;
                searches.push_back(needle);
                for (const std::string &searched : searches) {
                    for (const qsizetype from : {qsizetype(0), hit, hit + 1}) {
                        ASSERT_EQ(file.findLineContaining(searched, from),
                                  lineContaining(file, searched, from))
                            << searched << " from line " << from << "; filler " << filler << ", offset "
                            << offset << ", " << after << " bytes after";
                    }
                }
            }
        }
    }
}

} // namespace
