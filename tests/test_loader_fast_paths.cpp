// The loader's block-at-a-time paths (UTF-8 validation, needle search, line-break counting) against plain
// rules: every position of a sequence relative to the blocks those paths step in, up to the file's end, on
// each vectorised path (the widest the processor has, SSE2) and on the portable one.

#include "TestSupport.h"
#include "analysis/ExportLines.h"
#include "platform/ByteSearch.h"
#include "platform/Utf8Check.h"

#include <QByteArray> // for QByteArray
#include <QString>    // for QString

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace TextSearch {
// Failure messages name the path.
[[maybe_unused]] void PrintTo(Path path, std::ostream *os)
{
    *os << (path == Path::Best ? "widest" : path == Path::Sse2 ? "sse2" : "portable");
}
} // namespace TextSearch

namespace {

// Runs the body once on each search path.
class SearchPath : public ::testing::TestWithParam<TextSearch::Path>
{
protected:
    void SetUp() override { TextSearch::force(GetParam()); }
    void TearDown() override { TextSearch::force(TextSearch::Path::Best); }
};

std::string pathName(const ::testing::TestParamInfo<TextSearch::Path> &info)
{
    return ::testing::PrintToString(info.param);
}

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

TEST_P(SearchPath, JudgesUtf8WhereverTheSequenceLies)
{
    for (const Utf8Case &c : kSequences) {
        for (int before = 0; before <= 72; ++before) {
            for (int after = 0; after <= 20; ++after) {
                const QByteArray bytes =
                    QByteArray(before, 'a') + QByteArray(c.sequence) + QByteArray(after, 'b');
                const auto want = c.valid ? TextFile::Encoding::Utf8 : TextFile::Encoding::Windows1252;
                ASSERT_EQ(ExportLines::fromBytes(bytes).file().encoding(), want)
                    << c.name << " after " << before << " bytes, " << after << " bytes follow";
            }
        }
    }
    // A sequence cut off by the end of the file.
    for (int before = 0; before <= 40; ++before) {
        ASSERT_EQ(ExportLines::fromBytes(QByteArray(before, 'a') + "\xE2\x82").file().encoding(),
                  TextFile::Encoding::Windows1252)
            << before;
    }
}

// Mixes of valid and broken pieces, fed in reads of every few sizes, against Qt's validator over the whole.
TEST_P(SearchPath, JudgesUtf8AsQtDoes)
{
    const std::vector<QByteArray> pieces{"a",
                                         "ab\ncd",
                                         "\xC3\xB6",
                                         "\xE2\x82\xAC",
                                         "\xF0\x9F\x98\x80",
                                         "\xF4\x8F\xBF\xBF",
                                         "\xEF\xBB\xBF",
                                         "\xC3",
                                         "\x82",
                                         "\xE0\xA0",
                                         "\xED\x9F\xBF",
                                         "\xED\xA0\x80",
                                         "\xC1\xBF",
                                         "\xF0\x8F\xBF\xBF",
                                         "\xF5\x80\x80\x80",
                                         "\xFE",
                                         QByteArray(40, 'x')};
    std::mt19937 random(7);
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes;
        const int count = int(random() % 24);
        // Mostly valid pieces, so that a broken one often stands alone among them.
        for (int k = 0; k < count; ++k)
            bytes += pieces[random() % 7 == 0 ? random() % pieces.size() : random() % 7];
        const bool want = QByteArrayView(bytes).isValidUtf8();
        Utf8Check check;
        for (qsizetype at = 0; at < bytes.size();) {
            const qsizetype n = std::min<qsizetype>(qsizetype(1 + random() % 70), bytes.size() - at);
            check.add(bytes.constData() + at, n);
            at += n;
        }
        ASSERT_EQ(check.valid(), want) << bytes.toHex().toStdString();
    }
}

// The check gives each read's first NUL: at every offset around the blocks it steps in and in reads of
// several sizes, after ASCII, after valid UTF-8, and after a broken sequence, past which the check has
// stopped.
TEST_P(SearchPath, FindsTheFirstNulOfEachRead)
{
    for (const QByteArray &before : {QByteArray(), QByteArray("J\xC3\xB6rg"), QByteArray("J\xF6rg")}) {
        for (int at = 0; at <= 100; ++at) {
            QByteArray bytes = before + QByteArray(130, 'x');
            bytes[before.size() + at] = '\0';
            bytes[bytes.size() - 3] = '\0';
            for (const qsizetype readSize : {1, 7, 31, 32, 33, 64, 100, 200}) {
                Utf8Check check;
                for (qsizetype from = 0; from < bytes.size(); from += readSize) {
                    const qsizetype n = std::min(readSize, bytes.size() - from);
                    const QByteArrayView read(bytes.constData() + from, n);
                    const qsizetype nul = read.indexOf('\0');
                    ASSERT_EQ(check.add(read.data(), n), nul < 0 ? n : nul)
                        << before.toHex().toStdString() << ", NUL at " << at << ", reads of " << readSize
                        << ", read at " << from;
                }
            }
        }
    }
}

// The needle at every offset of the first body line, after decoys that match its first and last byte but not
// its middle, and up to the very end of the text; the line-break filler moves the line count under the
// blocks too.
TEST_P(SearchPath, FindsTheNeedleWhereverItLies)
{
    const std::string needle = "<groundspeak:log id";
    // Each differs from the needle in one byte: the second, one in the middle, the last but one.
    const std::vector<std::string> decoys{"<Groundspeak:log id", "<groundspeak:lug id",
                                          "<groundspeak:log Id"};
    std::vector<std::string> fillers = decoys;
    fillers.insert(fillers.end(), {"x", "\r\n", "\r", "\n\r"});
    for (const std::string &filler : fillers) {
        for (int offset = 0; offset <= 64; ++offset) {
            for (int after = 0; after <= 18; ++after) {
                std::string text;
                while (int(text.size()) < offset)
                    text += filler;
                text.resize(size_t(offset));
                text += needle + std::string(size_t(after), 'y');
                // Ten header lines put the filler's lines in the body.
                const QByteArray bytes = QByteArray(10, '\n') + QByteArray::fromStdString(text);
                const QStringList lines = referenceLines(bytes);
                std::vector<qsizetype> expected;
                for (qsizetype i = 10; i < lines.size(); ++i) {
                    if (lines[i].contains(QString::fromStdString(needle)))
                        expected.push_back(i);
                }
                const ExportLines file = ExportLines::fromBytes(bytes);
                ASSERT_EQ(file.lineCount(), lines.size()) << "filler " << filler << ", offset " << offset;
                ASSERT_EQ(file.typeLineBeyondEnd(), expected.empty() ? -1 : expected.back() + 2)
                    << "filler " << filler << ", offset " << offset << ", " << after << " bytes after";
            }
        }
    }
}

// Sets of needles searched at once: sets whose needles share their first byte (as the pass's do) and sets
// that do not.
const std::vector<std::vector<std::string_view>> kNeedleSets{
    {"<wpt "},
    {"<groundspeak:log id", "</wpt>"},
    {"<groundspeak:log id", "<wpt ", "</wpt>"},
    {"<groundspeak:log id", "<wpt ", "</wpt>", "<groundspeak:finder"},
    {"abc", "<wpt "},
    {"<wpt ", "xyz", "</wpt>", "#tag"},
    // More needles than the vector paths take at once, and needles too short for them.
    {"<groundspeak:log id", "<wpt ", "</wpt>", "<groundspeak:finder", "<time>"},
    {"</wpt>", "#", "<w"},
};

// Past four blocks of the widest path and the longest needle of the sets: the searches step over text in
// rounds of up to that many blocks.
constexpr size_t kMostOffset = 4 * 32 + 20;

size_t firstOfNeedles(const std::string &text, const std::vector<std::string_view> &needles)
{
    size_t first = text.size();
    for (const std::string_view n : needles)
        first = std::min(first, std::min(text.find(n), text.size()));
    return first;
}

// Several needles at once, each placed at every offset through a round of blocks, behind a decoy of another
// and with text without a '<' before it; the first place where any of them begins is the hit.
TEST_P(SearchPath, FindsTheFirstOfSeveralNeedles)
{
    for (const auto &needles : kNeedleSets) {
        for (const std::string_view needle : needles) {
            for (size_t offset = 0; offset <= kMostOffset; ++offset) {
                // A needle cut short is no hit; the text before holds no '<' for a while, then one.
                std::string text(offset, 'x');
                if (offset > 40)
                    text.replace(20, needles[0].size() - 1, needles[0].substr(0, needles[0].size() - 1));
                text += needle;
                text += std::string(40, 'y');
                const char *hit = TextSearch::findFirst(text.data(), text.data() + text.size(), needles);
                ASSERT_EQ(size_t(hit - text.data()), firstOfNeedles(text, needles))
                    << "needle " << needle << ", offset " << offset;
            }
        }
        const std::string none(200, '<');
        ASSERT_EQ(TextSearch::findFirst(none.data(), none.data() + none.size(), needles),
                  none.data() + none.size());
    }
}

// A copy of a needle with one byte changed, at every offset through a round of blocks and right before the
// needle, whose text ends with it or a block later: the copy is never the hit, whichever byte differs, so
// every byte of a needle is compared, the middle of a long one too.
TEST_P(SearchPath, TakesNoNeedleWithOneByteChanged)
{
    for (const auto &needles : kNeedleSets) {
        for (const std::string_view needle : needles) {
            for (size_t changed = 0; changed < needle.size(); ++changed) {
                std::string copy(needle);
                copy[changed] = 'Q';
                for (size_t offset = 0; offset <= kMostOffset; ++offset) {
                    for (const size_t after : {size_t{0}, size_t{32}}) {
                        const std::string text =
                            std::string(offset, 'x') + copy + std::string(needle) + std::string(after, 'y');
                        const char *hit =
                            TextSearch::findFirst(text.data(), text.data() + text.size(), needles);
                        ASSERT_EQ(size_t(hit - text.data()), firstOfNeedles(text, needles))
                            << "needle " << needle << ", byte " << changed << ", offset " << offset;
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, SearchPath,
                         ::testing::Values(TextSearch::Path::Best, TextSearch::Path::Sse2,
                                           TextSearch::Path::Portable),
                         pathName);

} // namespace
