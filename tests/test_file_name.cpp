/*
 * Runs file names of arbitrary bytes through decodeFileName and encodeFileName and demands the
 * same bytes back, then checks the readable form that shownFileName, shownText and appendShownText
 * give. A table of byte strings feeds the one parameterised test. A second test takes names that
 * are not valid UTF-8 through absoluteFileName, where tidying the path must leave the odd byte as
 * it is.
 */
#include "TestSupport.h"
#include "platform/FileName.h"

#include <QDir> // for QDir

#include <gtest/gtest.h>

namespace {

struct NameCase
{
    const char *name;
    QByteArray bytes;
    QString shown;
};

FUNDTAGE_PRINT_CASE_BY_NAME(NameCase)

class FileNameTest : public ::testing::TestWithParam<NameCase>
{
};

// Whatever bytes a name has, decoding and encoding it gives them back, so that the file opens; and shown, it
// holds no control character.
TEST_P(FileNameTest, ComesBackAsItsBytesAndShowsWithoutControlCharacters)
{
    const QString decoded = decodeFileName(GetParam().bytes);
    EXPECT_EQ(encodeFileName(decoded), GetParam().bytes);
    EXPECT_EQ(shownFileName(decoded), GetParam().shown);
    // Texts of the file are shown by the same rule, also when appended to a report.
    EXPECT_EQ(shownText(decoded), GetParam().shown);
    QString report = u"Finder: "_qs;
    appendShownText(report, decoded);
    EXPECT_EQ(report, u"Finder: "_qs + GetParam().shown);
}

// Bytes that are not valid UTF-8 show one escape each, whereas C2 85 is valid and shows as the one
// character \x85. Some literals are split in two because a C++ hex escape takes in every hex digit
// after it: \xAFb would be read as a single number.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileNameTest,
    ::testing::Values(NameCase{"ascii", "funde/x.gpx", u"funde/x.gpx"_qs},
                      NameCase{"valid_utf8", "F\xC3\xBCnde \xF0\x9F\x98\x80.gpx", u"Fünde 😀.gpx"_qs},
                      NameCase{"latin1_byte", "f\xE4nde.gpx", u"f\\xE4nde.gpx"_qs},
                      NameCase{"overlong_slash",
                               "a\xC0\xAF"
                               "b",
                               u"a\\xC0\\xAFb"_qs},
                      NameCase{"encoded_surrogate", "\xED\xA0\x80", u"\\xED\\xA0\\x80"_qs},
                      NameCase{"beyond_unicode", "\xF4\x90\x80\x80", u"\\xF4\\x90\\x80\\x80"_qs},
                      NameCase{"sequence_cut_at_the_end", "x\xE2\x82", u"x\\xE2\\x82"_qs},
                      NameCase{"newline_and_tab", "x.gpx\nCaches: 9\t", u"x.gpx\\nCaches: 9\\t"_qs},
                      NameCase{"escape_and_delete", "\x1B[2J\x7F", u"\\x1B[2J\\x7F"_qs},
                      NameCase{"c1_control",
                               "a\xC2\x85"
                               "b",
                               u"a\\x85b"_qs}),
    CaseName());

TEST(AbsoluteFileName, KeepsBytesThatAreNotUtf8)
{
    // sub/.. cancels out, so the current directory plus the name remains.
    const QString relative = decodeFileName("sub/../f\xE4.gpx");
    EXPECT_EQ(encodeFileName(absoluteFileName(relative)),
              QFile::encodeName(QDir::currentPath()) + "/f\xE4.gpx");
    EXPECT_EQ(encodeFileName(absoluteFileName(decodeFileName("/a/./b/\xE4"))), QByteArray("/a/b/\xE4"));
}

} // namespace
