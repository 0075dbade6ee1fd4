/*
 * Compares the German text of RunError objects, built by their factory functions, with the exact
 * wording expected. A table pairs a function that builds one error with its message, and a single
 * parameterized test runs once per row. The texts pin down both the wording and which variant of a
 * message the arguments select, so rewording a message means changing its row here.
 */
#include "TestSupport.h"
#include "platform/RunError.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The German messages word for word: the one place the tests spell them out. A path without a folder, so
// that the native separators do not change it.
struct MessageCase
{
    const char *name;
    // Builds the error inside the running test instead of while the table is set up. The lambdas
    // need no capture, since what they use is either a literal or the file-wide `kFile`.
    std::function<RunError()> make;
    // Points to a literal that lives as long as the program; the test reads it up to its
    // terminating null.
    const char16_t *message;
};

// GoogleTest finds this function by the namespace of its argument, so it has to stay beside
// MessageCase. Without it, a failing case would be shown as raw bytes.
void PrintTo(const MessageCase &c, std::ostream *os)
{
    *os << c.name;
}

class RunErrorMessage : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(RunErrorMessage, SaysWhatFailedInGerman)
{
    const RunError error = GetParam().make();
    EXPECT_EQ(error.message(), QString::fromUtf16(GetParam().message));
    // Compares with message() and not with the table, so a wrong wording fails only the check
    // above, while this one fails when the UTF-8 bytes of what() lose an umlaut or a quotation
    // mark.
    EXPECT_EQ(QString::fromUtf8(error.what()), error.message());
}

const QString kFile = QStringLiteral("funde.gpx");

// Positions count from 0 but lines from 1, so index(2, 0, kFile) speaks of "Zeile 3". The size
// then picks the wording: 0 gives "ist leer", 1 "nur eine Zeile", 18 "nur 18 Zeilen". An empty
// path or a negative position gives the list wording instead, which shows the index unchanged, as
// 5 or -1.
INSTANTIATE_TEST_SUITE_P(
    Messages, RunErrorMessage,
    ::testing::Values(
        MessageCase{"file_open", [] { return RunError::fileOpen(kFile, u"Die Datei existiert nicht"_qs); },
                    u"Die Datei „funde.gpx“ kann nicht geöffnet werden:\nDie Datei existiert nicht."},
        MessageCase{"file_read", [] { return RunError::fileRead(kFile, u"Eingabe-/Ausgabefehler"_qs); },
                    u"Die Datei „funde.gpx“ kann nicht gelesen werden:\nEingabe-/Ausgabefehler."},
        MessageCase{"line_of_an_empty_file", [] { return RunError::index(2, 0, kFile); },
                    u"Zeile 3 wird gebraucht, aber die Datei „funde.gpx“ ist leer.\nIst sie ein GPX-Export "
                    u"mit Logeinträgen, in dem jedes Element in einer eigenen Zeile steht?"},
        MessageCase{"line_of_a_one_line_file", [] { return RunError::index(2, 1, kFile); },
                    u"Zeile 3 wird gebraucht, aber die Datei „funde.gpx“ hat nur eine Zeile.\nIst sie ein "
                    u"GPX-Export mit Logeinträgen, in dem jedes Element in einer eigenen Zeile steht?"},
        MessageCase{"line_beyond_the_last", [] { return RunError::index(18, 18, kFile); },
                    u"Zeile 19 wird gebraucht, aber die Datei „funde.gpx“ hat nur 18 Zeilen.\nIst sie ein "
                    u"GPX-Export mit Logeinträgen, in dem jedes Element in einer eigenen Zeile steht?"},
        // A "%1" in a name stays as written and puts no number in the wrong place.
        MessageCase{"line_of_a_file_named_with_placeholders",
                    [] { return RunError::index(2, 2, u"a%1b%2c.gpx"_qs); },
                    u"Zeile 3 wird gebraucht, aber die Datei „a%1b%2c.gpx“ hat nur 2 Zeilen.\nIst sie ein "
                    u"GPX-Export mit Logeinträgen, in dem jedes Element in einer eigenen Zeile steht?"},
        MessageCase{
            "archive_with_two_members_named_with_placeholders",
            [] {
                // The last argument is the number the message states, the list supplies the names
                // after it. The next case passes 0 and an empty list, which turns the text into
                // "keine GPX-Datei" and "es enthält nichts".
                return RunError::archiveWithout(u"%1%2.zip"_qs, {u"%3.gpx"_qs, u"b.gpx"_qs}, 2);
            },
            u"Das ZIP-Archiv „%1%2.zip“ enthält 2 GPX-Dateien mit Logeinträgen, ausgewertet wird aber "
            u"nur eine; es enthält „%3.gpx“, „b.gpx“."},
        MessageCase{
            "archive_without_a_member", [] { return RunError::archiveWithout(u"a.zip"_qs, {}, 0); },
            u"Im ZIP-Archiv „a.zip“ ist keine GPX-Datei mit Logeinträgen (ihr Name endet auf .gpx, aber "
            u"nicht auf -wpts.gpx); es enthält nichts."},
        MessageCase{
            "file_of_too_many_lines_named_with_placeholders",
            [] { return RunError::tooManyLines(u"%1.gpx"_qs, 2147483647); },
            u"Die Datei „%1.gpx“ hat mehr als 2147483647 Zeilen, mehr als sich zählen lassen, und kann "
            u"daher nicht ausgewertet werden."},
        MessageCase{"position_of_a_list", [] { return RunError::index(5, 2, QString()); },
                    u"Der Listenindex 5 liegt außerhalb der Liste mit 2 Einträgen."},
        MessageCase{"negative_position_of_a_file", [] { return RunError::index(-1, 3, kFile); },
                    u"Der Listenindex -1 liegt außerhalb der Liste mit 3 Einträgen."},
        MessageCase{"conversion", [] { return RunError::conversion(u"zwei"_qs); },
                    u"„zwei“ ist keine gültige ganze Zahl."},
        MessageCase{"conversion_of_a_text_with_a_line_break", [] { return RunError::conversion(u"1\n2"_qs); },
                    u"„1\\n2“ ist keine gültige ganze Zahl."},
        MessageCase{"out_of_memory", [] { return RunError::outOfMemory(); },
                    u"Nicht genügend Arbeitsspeicher: die Datei ist zu groß, um sie auszuwerten."}),
    CaseName());

} // namespace
