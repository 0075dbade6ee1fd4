/*
 * Checks how the command line turns into Options and whether the texts about the options keep up
 * with their definitions. A table of calls goes through parseOptions; each call must give its
 * action, and for a run also its files and settings. A further test looks at the message for an
 * unknown option. The last one walks optionDefinitions and searches the help, both manual pages
 * and the shell completion for every name.
 */
#include "TestSupport.h"
#include "cli/Options.h"

#include <QFile> // for QFile

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace {

using Action = Options::Action;

// One call and what it must give. The members from json on have defaults, so a case stops after
// the last one it needs; since the cases fill them by position, a new member belongs at the end.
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
    QStringList suggestFiles = {};
    std::optional<std::pair<double, double>> home = {};
};

// gtest finds this through the namespace of ParseCase; without it a failure would show the bytes
// of the struct instead of the case's name.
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
    // For help, version and a usage error the other fields are not looked at, so the table leaves
    // them empty there.
    if (c.action != Action::Run)
        return;
    EXPECT_EQ(options.files, c.files);
    EXPECT_EQ(options.json, c.json);
    EXPECT_EQ(options.independent, c.independent);
    EXPECT_EQ(options.stats, c.stats);
    EXPECT_EQ(options.htmlPath, c.htmlPath);
    EXPECT_EQ(options.suggestFiles, c.suggestFiles);
    // A home on one side only fails here; the condition below then keeps the test from reading the
    // empty one, since EXPECT goes on after a failure.
    EXPECT_EQ(options.home.has_value(), c.home.has_value());
    if (options.home && c.home) {
        EXPECT_EQ(options.home->lat, c.home->first);
        EXPECT_EQ(options.home->lon, c.home->second);
    }
}

// Arguments are read from left to right and the first decisive one settles the action: --help
// before an unknown --xml still gives help, -x before --help an error, -V before -h the version.
// After a first -- everything is a file, a second -- too. An option that takes a value refuses
// another option in its place, even --help. The limits of --home belong to the range: 90,-180
// passes, 90.5 and -180.1 fail. The prefix Calls also keeps this suite apart from the plain
// ParseOptions suite below, which has another fixture.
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
        ParseCase{"suggest_repeats_and_home_south_west",
                  {u"--suggest"_qs, u"pq1.zip"_qs, u"--home"_qs, u"-33.9,-18.4"_qs, u"--suggest"_qs, u"-"_qs,
                   u"a.gpx"_qs},
                  Action::Run,
                  {u"a.gpx"_qs},
                  false,
                  false,
                  false,
                  {},
                  {u"pq1.zip"_qs, u"-"_qs},
                  std::pair{-33.9, -18.4}},
        ParseCase{"home_at_the_limits",
                  {u"--home"_qs, u"90,-180"_qs, u"a.gpx"_qs},
                  Action::Run,
                  {u"a.gpx"_qs},
                  false,
                  false,
                  false,
                  {},
                  {},
                  std::pair{90.0, -180.0}},
        ParseCase{"suggest_without_file", {u"a.gpx"_qs, u"--suggest"_qs}, Action::UsageError, {}},
        ParseCase{"suggest_with_option_for_file",
                  {u"--suggest"_qs, u"--json"_qs, u"a.gpx"_qs},
                  Action::UsageError,
                  {}},
        ParseCase{
            "home_latitude_out_of_range", {u"--home"_qs, u"90.5,8"_qs, u"a.gpx"_qs}, Action::UsageError, {}},
        ParseCase{"home_longitude_out_of_range",
                  {u"--home"_qs, u"50,-180.1"_qs, u"a.gpx"_qs},
                  Action::UsageError,
                  {}},
        ParseCase{
            "home_with_decimal_commas", {u"--home"_qs, u"50,1,8,6"_qs, u"a.gpx"_qs}, Action::UsageError, {}},
        ParseCase{"home_not_a_number", {u"--home"_qs, u"nan,8"_qs, u"a.gpx"_qs}, Action::UsageError, {}},
        ParseCase{"home_without_place", {u"a.gpx"_qs, u"--home"_qs}, Action::UsageError, {}},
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
    // The %1 has to come out unchanged, so the option's text must not be taken for a pattern with
    // places to fill. The escape character and the line break appear as visible characters.
    EXPECT_EQ(parseOptions({u"--x%1\x1B[2J\n"_qs, u"a.gpx"_qs}).problem,
              u"unbekannte Option „--x%1\\x1B[2J\\n“"_qs);
}

// The help is written from the list of options; the manual page and the completion are written by hand and
// must name every one of them.
TEST(OptionDefinitions, HelpManualPageAndCompletionNameEveryOption)
{
    const auto read = [](const char *path) {
        QFile file(QStringLiteral(FUNDTAGE_SOURCE_DIR "/") + QLatin1String(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        return QString::fromUtf8(file.readAll());
    };
    const QString help = QString::fromUtf8(usageText());
    const QString manual = read("resources/man/fundtage-cli.1.in");
    const QString germanManual = read("resources/man/de/fundtage-cli.1.in");
    const QString completion = read("resources/completion/fundtage-cli");
    for (const OptionDefinition &o : optionDefinitions()) {
        for (const char *name : {o.longName, o.shortName}) {
            // An option may have only one of the two forms; the other is null.
            if (!name)
                continue;
            const QString text = QLatin1String(name);
            // The manual page writes a minus of an option as "\-".
            const QString inManual = QString(text).replace(u"-"_qs, u"\\-"_qs);
            // Asks for two blanks or a comma before the name, as in the list of options, so that a
            // mention after a plain word is not enough.
            EXPECT_TRUE(help.contains(u"  "_qs + text) || help.contains(u", "_qs + text)) << name;
            EXPECT_TRUE(manual.contains(inManual)) << name;
            EXPECT_TRUE(germanManual.contains(inManual)) << name;
            // The blank or quote after the name matters: without it -h would be found inside
            // --html.
            EXPECT_TRUE(completion.contains(text + u' ') || completion.contains(text + u'\'')) << name;
        }
    }
}

} // namespace
