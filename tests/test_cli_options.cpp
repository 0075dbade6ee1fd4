#include "TestSupport.h"
#include "cli/Options.h"

#include <gtest/gtest.h>

namespace {

using Action = Options::Action;

struct ParseCase
{
    const char *name;
    QStringList args;
    Action action;
    QStringList files;
    bool json = false;
    bool independent = false;
    bool stats = false;
    QString htmlPath = {};
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

class ParseOptions : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseOptions, GivesWhatTheCallAsksFor)
{
    const ParseCase &c = GetParam();
    const Options options = parseOptions(c.args);
    EXPECT_EQ(options.action, c.action) << options.problem.toStdString();
    if (c.action != Action::Run)
        return;
    EXPECT_EQ(options.files, c.files);
    EXPECT_EQ(options.json, c.json);
    EXPECT_EQ(options.independent, c.independent);
    EXPECT_EQ(options.stats, c.stats);
    EXPECT_EQ(options.htmlPath, c.htmlPath);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ParseOptions,
    ::testing::Values(
        ParseCase{"files_in_order", {u"b.gpx"_qs, u"a.gpx"_qs}, Action::Run, {u"b.gpx"_qs, u"a.gpx"_qs}},
        ParseCase{"options_anywhere",
                  {u"a.gpx"_qs, u"--json"_qs, u"--independent"_qs},
                  Action::Run,
                  {u"a.gpx"_qs},
                  true,
                  true},
        ParseCase{"dash_is_standard_input", {u"-"_qs, u"a.gpx"_qs}, Action::Run, {u"-"_qs, u"a.gpx"_qs}},
        ParseCase{"double_dash_makes_options_files",
                  {u"--json"_qs, u"--"_qs, u"--help"_qs, u"-V"_qs, u"--"_qs},
                  Action::Run,
                  {u"--help"_qs, u"-V"_qs, u"--"_qs},
                  true},
        ParseCase{"stats_and_html_take_their_file",
                  {u"--stats"_qs, u"--html"_qs, u"bericht.html"_qs, u"a.gpx"_qs},
                  Action::Run,
                  {u"a.gpx"_qs},
                  false,
                  false,
                  true,
                  u"bericht.html"_qs},
        ParseCase{"html_after_double_dash_is_a_file",
                  {u"--"_qs, u"--html"_qs, u"a.gpx"_qs},
                  Action::Run,
                  {u"--html"_qs, u"a.gpx"_qs}},
        ParseCase{"html_without_file", {u"a.gpx"_qs, u"--html"_qs}, Action::UsageError, {}},
        ParseCase{"html_with_empty_file", {u"--html"_qs, u""_qs, u"a.gpx"_qs}, Action::UsageError, {}},
        // "-" is standard input, where no page can be written.
        ParseCase{"html_to_standard_input", {u"--html"_qs, u"-"_qs, u"a.gpx"_qs}, Action::UsageError, {}},
        ParseCase{
            "html_with_option_for_file", {u"--html"_qs, u"--json"_qs, u"a.gpx"_qs}, Action::UsageError, {}},
        ParseCase{
            "html_with_help_for_file", {u"--html"_qs, u"--help"_qs, u"a.gpx"_qs}, Action::UsageError, {}},
        ParseCase{"help_long", {u"a.gpx"_qs, u"--help"_qs, u"--xml"_qs}, Action::Help, {}},
        ParseCase{"help_short_without_files", {u"-h"_qs}, Action::Help, {}},
        ParseCase{"version_long", {u"--version"_qs}, Action::Version, {}},
        ParseCase{"version_short_before_help", {u"-V"_qs, u"-h"_qs}, Action::Version, {}},
        ParseCase{"unknown_option", {u"--xml"_qs, u"a.gpx"_qs}, Action::UsageError, {}},
        ParseCase{"unknown_before_help", {u"-x"_qs, u"--help"_qs}, Action::UsageError, {}},
        ParseCase{"no_file", {u"--json"_qs}, Action::UsageError, {}},
        ParseCase{"only_double_dash", {u"--"_qs}, Action::UsageError, {}}),
    CaseName());

// The unknown option goes to standard error as written, but escaped: it can send the terminal no command.
TEST(ParseOptions, NamesAnUnknownOptionEscaped)
{
    EXPECT_EQ(parseOptions({u"--x%1\x1B[2J\n"_qs, u"a.gpx"_qs}).problem,
              u"unbekannte Option „--x%1\\x1B[2J\\n“"_qs);
}

} // namespace
