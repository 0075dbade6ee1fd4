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
    std::function<RunError()> make;
    const char16_t *message;
};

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
    EXPECT_EQ(QString::fromUtf8(error.what()), error.message());
}

const QString kFile = QStringLiteral("funde.gpx");

INSTANTIATE_TEST_SUITE_P(
    Messages, RunErrorMessage,
    ::testing::Values(
        MessageCase{"file_open", [] { return RunError::fileOpen(kFile, u"Die Datei existiert nicht"_qs); },
                    u"Die Datei „funde.gpx“ kann nicht geöffnet werden:\nDie Datei existiert nicht."},
        MessageCase{"file_read", [] { return RunError::fileRead(kFile, u"Eingabe-/Ausgabefehler"_qs); },
                    u"Die Datei „funde.gpx“ kann nicht gelesen werden:\nEingabe-/Ausgabefehler."},
        MessageCase{"line_of_an_empty_file", [] { return RunError::index(2, 0, kFile); },
                    u"Die Datei „funde.gpx“ ist leer; gebraucht wird Zeile 3.\nIst das ein GPX-Export mit "
                    u"Logeinträgen, ein Element je Zeile?"},
        MessageCase{"line_of_a_one_line_file", [] { return RunError::index(2, 1, kFile); },
                    u"Die Datei „funde.gpx“ hat nur eine Zeile; gebraucht wird Zeile 3.\nIst das ein "
                    u"GPX-Export mit Logeinträgen, ein Element je Zeile?"},
        MessageCase{"line_beyond_the_last", [] { return RunError::index(18, 18, kFile); },
                    u"Die Datei „funde.gpx“ hat nur 18 Zeilen; gebraucht wird Zeile 19.\nIst das ein "
                    u"GPX-Export mit Logeinträgen, ein Element je Zeile?"},
        MessageCase{"position_of_a_list", [] { return RunError::index(5, 2, QString()); },
                    u"Listenindex außerhalb des gültigen Bereichs (5); die Liste hat 2 Einträge."},
        MessageCase{"negative_position_of_a_file", [] { return RunError::index(-1, 3, kFile); },
                    u"Listenindex außerhalb des gültigen Bereichs (-1); die Liste hat 3 Einträge."},
        MessageCase{"conversion", [] { return RunError::conversion(u"zwei"_qs); },
                    u"„zwei“ ist keine gültige ganze Zahl."},
        MessageCase{"out_of_memory", [] { return RunError::outOfMemory(); },
                    u"Nicht genügend Arbeitsspeicher: die Datei ist zu groß, um sie auszuwerten."}),
    CaseName());

} // namespace
