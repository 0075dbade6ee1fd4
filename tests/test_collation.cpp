#include "TestSupport.h"
#include "platform/TextCollator.h"

#include <QByteArray> // for QByteArray

#include <gtest/gtest.h>

namespace {

// The locale variables as the system gives them, and how "ä" then compares with "z": Swedish puts it after z,
// German beside a, and the C rule by its code unit, after z.
struct EnvironmentCase
{
    const char *name;
    const char *lcAll;
    const char *lcCollate;
    const char *lang;
    int aeAgainstZ;
};

void PrintTo(const EnvironmentCase &c, std::ostream *os)
{
    *os << c.name;
}

class CollationLocale : public ::testing::TestWithParam<EnvironmentCase>
{
};

TEST_P(CollationLocale, IsTheOneNamedForLcCollate)
{
    const EnvironmentCase &c = GetParam();
    const TextCollator collator{collationLocaleFromEnvironment(c.lcAll, c.lcCollate, c.lang)};
    const int result = collator.compare(u"\u00E4"_qs, u"z"_qs);
    EXPECT_EQ((result > 0) - (result < 0), c.aeAgainstZ);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, CollationLocale,
    ::testing::Values(EnvironmentCase{"lc_collate_over_lang", "", "sv_SE.UTF-8", "de_DE.UTF-8", 1},
                      EnvironmentCase{"lc_all_over_lc_collate", "de_DE.UTF-8", "sv_SE.UTF-8", "sv_SE.UTF-8",
                                      -1},
                      EnvironmentCase{"lang_when_nothing_else", "", "", "sv_SE.UTF-8", 1},

                      EnvironmentCase{"codeset_and_modifier_dropped", "", "de_AT.ISO-8859-15@euro", "", -1},
                      EnvironmentCase{"posix_over_german_lang", "", "POSIX", "de_DE.UTF-8", 1},
                      EnvironmentCase{"c_utf8_over_german_lang", "C.UTF-8", "", "de_DE.UTF-8", 1},
                      EnvironmentCase{"nothing_set_is_c", "", "", "", 1},
                      EnvironmentCase{"unknown_name_is_c", "", "xx_YY.UTF-8", "de_DE.UTF-8", 1}),
    CaseName());

} // namespace
