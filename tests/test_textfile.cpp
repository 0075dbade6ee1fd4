#include "TestSupport.h"
#include "platform/RunError.h"
#include "platform/TStringList.h"
#include "platform/TextFile.h"

#include <QDir>        // for QDir
#include <QStringList> // for QStringList

#include <gtest/gtest.h>

#include <random>

namespace {

QStringList linesOf(const TextFile &file)
{
    QStringList lines;
    for (qsizetype i = 0; i < file.lineCount(); ++i)
        lines.append(file.line(i));
    return lines;
}

struct LoadCase
{
    const char *name;
    QByteArray bytes;
    QStringList lines;
};

class LoadTest : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(LoadTest, GivesTheLines)
{
    EXPECT_EQ(linesOf(TextFile::fromBytes(GetParam().bytes)), GetParam().lines);
}

QByteArray bytes(const char *data, size_t size)
{
    return QByteArray(data, qsizetype(size));
}
#define B(literal) bytes(literal, sizeof(literal) - 1)

const QString oe = QStringLiteral("J\u00F6rg");

INSTANTIATE_TEST_SUITE_P(
    LineBreaks, LoadTest,
    ::testing::Values(LoadCase{"lf", B("a\nb\n"), {u"a"_qs, u"b"_qs}},
                      LoadCase{"crlf", B("a\r\nb\r\n"), {u"a"_qs, u"b"_qs}},
                      LoadCase{"cr", B("a\rb\r"), {u"a"_qs, u"b"_qs}},
                      LoadCase{"lf_cr_is_two_breaks", B("a\n\rb"), {u"a"_qs, QString(), u"b"_qs}},
                      LoadCase{"no_final_break", B("a\nb"), {u"a"_qs, u"b"_qs}},
                      LoadCase{"empty_last_line_before_final_break", B("a\n\n"), {u"a"_qs, QString()}},
                      LoadCase{"lone_break", B("\n"), {QString()}}, LoadCase{"empty_file", QByteArray(), {}},
                      LoadCase{"nul_ends_text", B("a\nb\0c\nd"), {u"a"_qs, u"b"_qs}},
                      LoadCase{"nul_first", B("\0abc\n"), {}}), CaseName());

INSTANTIATE_TEST_SUITE_P(
    Encodings, LoadTest,
    ::testing::Values(
        LoadCase{"utf8_without_bom", B("J\xC3\xB6rg\n"), {oe}},
        LoadCase{"utf8_bom_skipped", B("\xEF\xBB\xBFJ\xC3\xB6rg"), {oe}},
        LoadCase{"utf8_bom_alone", B("\xEF\xBB\xBF"), {}}, LoadCase{"utf16le_bom_alone", B("\xFF\xFE"), {}},
        LoadCase{"windows1252_when_not_utf8",
                 B("J\xF6rg \x80 \x81\x8D\x8F\x90\x9D"),
                 {QStringLiteral("J\u00F6rg \u20AC \u0081\u008D\u008F\u0090\u009D")}},
        LoadCase{"overlong_utf8_is_windows1252", B("\xC0\xAF"), {QStringLiteral("\u00C0\u00AF")}},
        LoadCase{"utf8_surrogate_is_windows1252", B("\xED\xA0\x80"), {QStringLiteral("\u00ED\u00A0\u20AC")}},
        LoadCase{"truncated_utf8_is_windows1252", B("ab\xC3"), {QStringLiteral("ab\u00C3")}},
        LoadCase{"invalid_utf8_after_bom_is_replaced",
                 B("\xEF\xBB\xBF"
                   "a\xFF"
                   "b"),
                 {QStringLiteral("a\uFFFDb")}},
        LoadCase{"utf16le",
                 B("\xFF\xFE"
                   "a\0\r\0\n\0\xF6\0"),
                 {u"a"_qs, QStringLiteral("\u00F6")}},
        LoadCase{"utf16be",
                 B("\xFE\xFF"
                   "\0a\0\n\0b"),
                 {u"a"_qs, u"b"_qs}},
        LoadCase{"utf16_odd_last_byte_dropped",
                 B("\xFF\xFE"
                   "a\0b"),
                 {u"a"_qs}},
        LoadCase{"utf16_nul_ends_text",
                 B("\xFF\xFE"
                   "a\0\0\0b\0"),
                 {u"a"_qs}},
        LoadCase{"utf16_lone_surrogate_kept",
                 B("\xFF\xFE\x00\xD8"
                   "a\0"),
                 {QString(QChar(0xD800)) + u'a'}}), CaseName());

// Searching the bytes of a file must find exactly the lines that searching each decoded line finds.
TEST(TextFileSearch, FindsTheSameLinesAsTheDecodedText)
{
    const std::string needle = "<log id";
    const std::vector<std::string> pieces{"<log id", "<log", " id", "x",  "\xC3\xB6",
                                          "\r\n",    "\n",   "\r",  "<lo"};
    std::mt19937 random(7);
    for (const QByteArray &prefix : {QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("\xF6")}) {
        for (int round = 0; round < 50; ++round) {
            QByteArray content = prefix;
            for (int k = 0; k < 40; ++k)
                content += pieces[random() % pieces.size()];
            for (const QByteArray &text :
                 {content, QByteArray("\xFF\xFE") + QString::fromLatin1(content).toUtf8()}) {
                const TextFile file = TextFile::fromBytes(text);
                const QStringList lines = linesOf(file);
                for (qsizetype from = 0; from <= lines.size(); ++from) {
                    qsizetype expected = -1;
                    for (qsizetype i = from; i < lines.size() && expected < 0; ++i) {
                        if (lines[i].contains(QLatin1StringView(needle.c_str())))
                            expected = i;
                    }
                    ASSERT_EQ(file.findLineContaining(needle, from), expected)
                        << "content " << text.toHex().toStdString() << " from " << from;
                }
            }
        }
    }
}

TEST(TextFileLoad, NamesTheFileAndTheReason)
{
    const QString missing = QDir::temp().filePath(QStringLiteral("fundtage-does-not-exist.gpx"));
    struct Case
    {
        QString path;
        const char *reason;
    };
    for (const Case &c : {Case{missing, "existiert nicht"}, Case{QDir::tempPath(), "Ordner"}}) {
        try {
            TextFile::load(c.path);
            ADD_FAILURE() << "no error for " << c.path.toStdString();
        } catch (const RunError &e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(c.path))) << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1StringView(c.reason))) << e.what();
            EXPECT_TRUE(e.message().startsWith(u"Die Datei")) << e.what();
        }
    }
}

TEST(TextFileLoad, ReadsTheFileFromDisk)
{
    const TempFile file(B("\xEF\xBB\xBFl1\r\nl2\r\n"));
    EXPECT_EQ(linesOf(TextFile::load(file.path())), (QStringList{u"l1"_qs, u"l2"_qs}));
}

} // namespace
