/*
 * Checks TrimSpaces, which takes spaces off both ends of a text, and decodeCharacterReferences,
 * which replaces XML character references in a single pass. Tables of input and expected text
 * cover the results. Two further tests compare buffer addresses before and after the call, to see
 * that a text handed over by move is changed in its own memory.
 */
#include "TestSupport.h"
#include "text/hfunctions.h"

#include <gtest/gtest.h>

namespace {

// Both tables share this type. The literals are read up to their terminating zero, so a case
// cannot hold U+0000 in its text.
struct TextCase
{
    const char *name;
    const char16_t *input;
    const char16_t *expected;
};

class TrimSpacesTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(TrimSpacesTest, RemovesOnlyOuterSpaces)
{
    EXPECT_EQ(TrimSpaces(QString::fromUtf16(GetParam().input)), QString::fromUtf16(GetParam().expected));
}

// Only U+0020 counts as a space: a tab or a no-break space at the edge stays and also keeps the
// spaces behind it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimSpacesTest,
    ::testing::Values(TextCase{"empty", u"", u""}, TextCase{"only_spaces", u"     ", u""},
                      TextCase{"single_space", u" ", u""}, TextCase{"inner_space_stays", u"  a b  ", u"a b"},
                      TextCase{"no_space_unchanged", u"abc", u"abc"}, TextCase{"single_char", u"x", u"x"},
                      TextCase{"tab_shields_spaces", u" \ta\t ", u"\ta\t"},
                      TextCase{"nbsp_stays", u"\u00A0a\u00A0", u"\u00A0a\u00A0"}),
    CaseName());

class DecodeReferencesTest : public ::testing::TestWithParam<TextCase>
{
};

// A third line of 300 MB is trimmed where it stands: a copy would hold it twice.
TEST(TrimSpaces, TrimsATextItOwnsInPlace)
{
    QString line = u"  "_qs + QString(4096, u'a') + u"  "_qs;
    const QChar *begin = line.constData();
    // Any address within the old buffer will do, since dropping the two leading spaces may either
    // move the start forward or shift the text down.
    const QChar *end = begin + line.size();
    const QString trimmed = TrimSpaces(std::move(line));
    EXPECT_EQ(trimmed, QString(4096, u'a'));
    EXPECT_TRUE(trimmed.constData() >= begin && trimmed.constData() < end);
}

// The query name of a 100 MB third line is decoded where it stands, as it is trimmed; a text the caller
// still shares is left as it was.
TEST(DecodeReferences, DecodesATextItOwnsInPlaceAndLeavesASharedOneAlone)
{
    const QString written = QString(4096, u'a') + u"&amp;&#x1F600;&lt"_qs;
    const QString expected = QString(4096, u'a') + u"&\U0001F600&lt"_qs;
    const QString shared = written;
    EXPECT_EQ(decodeCharacterReferences(shared), expected);
    EXPECT_EQ(shared, written);
    // Built afresh, because a copy of written would share its buffer and could not be changed in
    // place. The result fits the old buffer: the nine code units of the reference to U+1F600
    // become two, the five of &amp; become one.
    QString owned = QString(4096, u'a') + u"&amp;&#x1F600;&lt"_qs;
    const QChar *begin = owned.constData();
    const QString decoded = decodeCharacterReferences(std::move(owned));
    EXPECT_EQ(decoded, expected);
    EXPECT_EQ(decoded.constData(), begin);
}

TEST_P(DecodeReferencesTest, DecodesOncePerPass)
{
    EXPECT_EQ(decodeCharacterReferences(QString::fromUtf16(GetParam().input)),
              QString::fromUtf16(GetParam().expected));
}

// What a reference yields is not read again, so &amp;lt; ends as &lt;. Names are matched by case,
// and a reference that is malformed or names no character stays as written. 99999999999 does not
// fit 32 bits, so it tries overflow as well as the upper limit of Unicode.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeReferencesTest,
    ::testing::Values(TextCase{"plain", u"Hans Wurst", u"Hans Wurst"},
                      TextCase{"named", u"A&amp;B &lt;&gt; &quot;x&quot; &apos;", u"A&B <> \"x\" '"},
                      TextCase{"decimal", u"M&#252;ller", u"M\u00FCller"},
                      TextCase{"hex_both_cases", u"&#xFC;&#xfc;", u"\u00FC\u00FC"},
                      TextCase{"astral", u"&#x1F600;", u"\U0001F600"},
                      TextCase{"not_decoded_twice", u"&amp;lt;", u"&lt;"},
                      TextCase{"unknown_name_stays", u"&nbsp;&AMP;", u"&nbsp;&AMP;"},
                      TextCase{"zero_stays", u"&#0;&#x0;", u"&#0;&#x0;"},
                      TextCase{"surrogate_stays", u"&#xD800;", u"&#xD800;"},
                      TextCase{"beyond_unicode_stays", u"&#x110000;&#99999999999;",
                               u"&#x110000;&#99999999999;"},
                      TextCase{"malformed_stays", u"&#; &#x; &#12a; &amp &;", u"&#; &#x; &#12a; &amp &;"},
                      TextCase{"upper_x_is_not_hex", u"&#X41;", u"&#X41;"},
                      TextCase{"bare_ampersand_before_reference", u"&&amp;", u"&&"}),
    CaseName());

} // namespace
