/*
 * Tests how a sorted string list places its entries and how the collator behind it orders texts.
 * Entries that compare equal stand newest first, and reads mixed in between additions must not
 * change the result. Random lists are checked against a direct insertion by binary search, and the
 * order of dates against Qt's own comparison in several locales. Small fixed cases cover dropped
 * duplicates, unsorted lists, single comparisons and the error for an index outside the list.
 */
#include "TestSupport.h"
#include "platform/RunError.h"
#include "platform/TStringList.h"
#include "platform/TextCollator.h"

#include <gtest/gtest.h>

#include <QCollator> // for QCollator

#include <algorithm>
#include <random>

namespace {

// The placement rule as stated: binary search for the first entry that does not compare less, insert there.
void insertAsStated(QStringList &list, const QString &text, const TextCollator &collator)
{
    // The answer always lies in lo to hi, both included. An equal entry moves hi down and not lo
    // up, so the search ends ahead of all equals: adding "X" to "a", "x" gives "a", "X", "x".
    qsizetype lo = 0, hi = list.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (collator.compare(list[mid], text) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    list.insert(lo, text);
}

class SortedPlacement : public ::testing::TestWithParam<const char *>
{
};

TEST_P(SortedPlacement, MatchesInsertingEachEntryOnArrival)
{
    // The list and the expected insertion share this collator, so a difference can come from the
    // placement alone.
    const TextCollator collator{QLocale(QString::fromLatin1(GetParam()))};
    // Holds texts that differ but compare equal, such as "x" and "X". Their order shows which came
    // later; identical texts could not show that.
    const QStringList pool{u"2024-01-02"_qs, u"2023-12-31"_qs, u"2024-01-10"_qs, QString(),
                           u"x"_qs,          u"X"_qs,          u"2024-01-0a"_qs, u"2024-01-0A"_qs,
                           u"\u00E4"_qs,     u"\u00C4"_qs,     u"a"_qs,          u"2024-1-2"_qs};
    std::mt19937 random(42);
    for (int round = 0; round < 200; ++round) {
        TStringList list;
        list.SetCollator(collator);
        list.SetDuplicates(TStringList::Duplicates::Accept);
        list.SetSorted(true);
        QStringList expected;
        // From 0 to 29 entries, so empty lists are covered as well.
        const int n = int(random() % 30);
        for (int k = 0; k < n; ++k) {
            const QString &text = pool[random() % pool.size()];
            list.Add(text);
            insertAsStated(expected, text, collator);
            // About one addition in five is followed by a read, which splits the arrivals into
            // groups of varying size. The final order must not depend on where those splits fall.
            if (random() % 5 == 0) { // a read in between places what has arrived so far
                ASSERT_EQ(list.Count(), expected.size());
            }
        }
        ASSERT_EQ(entriesOf(list), expected) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, SortedPlacement, ::testing::Values("de_DE", "en_US", "C"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // Becomes part of the test's name, where GoogleTest accepts only
                             // letters, digits and underscores.
                             return std::string(info.param);
                         });

// Arrivals are "ab", "Ab", a date, "aB" and an empty text. The empty text sorts first, then the
// digits, then the three spellings of one word, last arrival first. The parameterized tests of the
// same name run under the prefix Locales, so the two suites stay apart.
TEST(SortedPlacement, EqualTextsStandNewestFirst)
{
    TStringList list;
    list.SetDuplicates(TStringList::Duplicates::Accept);
    list.SetSorted(true);
    for (const char16_t *text : {u"ab", u"Ab", u"2024-05-01", u"aB", u""})
        list.Add(QString::fromUtf16(text));
    EXPECT_EQ(entriesOf(list), (QStringList{QString(), u"2024-05-01"_qs, u"aB"_qs, u"Ab"_qs, u"ab"_qs}));
}

// The entries placed by a read and those added after it: the newer still goes ahead of its equals.
TEST(SortedPlacement, AnEntryAddedAfterAReadStandsAheadOfItsEquals)
{
    TStringList list;
    list.SetDuplicates(TStringList::Duplicates::Accept);
    list.SetSorted(true);
    list.Add(u"ab"_qs);
    ASSERT_EQ(list.Strings(0), u"ab"_qs);
    list.Add(u"AB"_qs);
    EXPECT_EQ(list.Strings(0), u"AB"_qs);
    EXPECT_EQ(entriesOf(list), (QStringList{u"AB"_qs, u"ab"_qs}));
}

// Without SetDuplicates the first arrival wins: "X" is dropped because it equals "x" apart from
// case, and so is the second "b".
TEST(SortedPlacement, IgnoresEqualTextsUnlessDuplicatesAreAccepted)
{
    TStringList list;
    list.SetSorted(true);
    for (const char16_t *text : {u"b", u"x", u"X", u"a", u"b"})
        list.Add(QString::fromUtf16(text));
    EXPECT_EQ(entriesOf(list), (QStringList{u"a"_qs, u"b"_qs, u"x"_qs}));
}

// An unsorted list keeps the second "b" although duplicates were never set to be accepted.
TEST(UnsortedList, KeepsTheOrderAdded)
{
    TStringList list;
    for (const char16_t *text : {u"b", u"a", u"b"})
        list.Add(QString::fromUtf16(text));
    EXPECT_EQ(entriesOf(list), (QStringList{u"b"_qs, u"a"_qs, u"b"_qs}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

struct CompareCase
{
    const char *name;
    const char *locale;
    const char16_t *a;
    const char16_t *b;
    int sign;
};
FUNDTAGE_PRINT_CASE_BY_NAME(CompareCase)

class CollatorTest : public ::testing::TestWithParam<CompareCase>
{
};

TEST_P(CollatorTest, OrdersAsTheDateListNeeds)
{
    const CompareCase &c = GetParam();
    const TextCollator collator{QLocale(QString::fromLatin1(c.locale))};
    const int result = collator.compare(QString::fromUtf16(c.a), QString::fromUtf16(c.b));
    // Reduces the result to -1, 0 or 1, so that the table states the direction and not a
    // particular magnitude.
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
}

// In the umlaut case "ä" first counts as "a", so the second letters decide and "äb" comes before
// "ac". By character code it would come after.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollatorTest,
    ::testing::Values(CompareCase{"de_days", "de_DE", u"2024-01-09", u"2024-01-10", -1},
                      CompareCase{"de_months", "de_DE", u"2024-09-30", u"2024-10-01", -1},
                      CompareCase{"de_years", "de_DE", u"2023-12-31", u"2024-01-01", -1},
                      CompareCase{"de_empty_first", "de_DE", u"", u"0000-00-00", -1},
                      CompareCase{"de_case_equal", "de_DE", u"x", u"X", 0},
                      CompareCase{"de_umlaut_beside_its_letter", "de_DE", u"\u00E4b", u"ac", -1},
                      CompareCase{"c_days", "C", u"2024-01-09", u"2024-01-10", -1},
                      CompareCase{"c_years", "C", u"2023-12-31", u"2024-01-01", -1},
                      CompareCase{"c_empty_first", "C", u"", u"0000-00-00", -1},
                      CompareCase{"c_case_equal", "C", u"x", u"X", 0}),
    CaseName());

// Dates of the form YYYY-MM-DD are compared by their digits where the collation orders them so; the order
// must be the collation's own, told here by Qt's collator or the case-folding comparison directly.
class DateOrder : public ::testing::TestWithParam<const char *>
{
};

TEST_P(DateOrder, IsTheCollationsOwn)
{
    const QLocale locale(QString::fromLatin1(GetParam()));
    QCollator reference(locale);
    reference.setCaseSensitivity(Qt::CaseInsensitive);
    // In numeric mode runs of digits compare by value, so the "1" in "2024-1-02" would equal "01"
    // and the order would no longer be the plain one.
    reference.setNumericMode(false);
    reference.setIgnorePunctuation(false);
    const auto referenceLess = [&](const QString &a, const QString &b) {
        return locale.language() == QLocale::C ? QString::compare(a, b, Qt::CaseInsensitive) < 0
                                               : reference.compare(a, b) < 0;
    };
    // Dates that differ at one place or at many, real days and others, beside texts that are no such date.
    std::mt19937 random(7);
    QStringList pool{QString(), u"2024-01-0a"_qs, u"2024-1-02"_qs, u"x"_qs};
    for (int k = 0; k < 300; ++k) {
        QString date = u"2024-06-15"_qs;
        // Positions 4 and 7 hold the hyphens and stay, so each result keeps the form of a date,
        // even when it names no real day.
        for (const qsizetype place : {0, 1, 2, 3, 5, 6, 8, 9}) {
            // Every third date gets eight random digits; in the others each digit changes with a
            // chance of one in four, which gives pairs that differ in few places.
            if (k % 3 == 0 || random() % 4 == 0)
                date[place] = QChar(char16_t(u'0' + random() % 10));
        }
        pool.append(date);
    }
    const TextCollator collator{locale};
    // Compares all pairs in both directions, each text with itself included: 304 texts make 92,416
    // comparisons.
    for (const QString &a : pool) {
        for (const QString &b : pool)
            ASSERT_EQ(collator.compare(a, b) < 0, referenceLess(a, b))
                << a.toStdString() << " " << b.toStdString();
    }
    TStringList list;
    list.SetCollator(collator);
    list.SetDuplicates(TStringList::Duplicates::Accept);
    list.SetSorted(true);
    for (const QString &text : pool)
        list.Add(text);
    QStringList expected = pool;
    std::reverse(expected.begin(), expected.end()); // newest first among equals
    // The sort must be stable, or the reversed arrival order among equal texts would be lost.
    std::stable_sort(expected.begin(), expected.end(), referenceLess);
    EXPECT_EQ(entriesOf(list), expected);
}

INSTANTIATE_TEST_SUITE_P(Locales, DateOrder,
                         ::testing::Values("de_DE", "sv_SE", "en_US", "ja_JP", "ar_EG", "C"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

TEST(ListIndex, OutsideTheListIsTheIndexError)
{
    TStringList list;
    list.Add(u"a"_qs);
    // The list has one entry, so 0 is its only valid index; -1 and 1 are the nearest ones outside
    // on either side.
    for (const qsizetype position : {qsizetype(-1), qsizetype(1)}) {
        try {
            list.Strings(position);
            ADD_FAILURE() << "no error at " << position;
        } catch (const RunError &e) {
            EXPECT_TRUE(e.message().contains(u"Listenindex")) << e.what();
        }
    }
}

} // namespace
