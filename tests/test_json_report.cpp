#include "TestSupport.h"
#include "analysis/CacheStatistics.h"
#include "analysis/ReportView.h"
#include "analysis/Statistics.h"
#include "cli/JsonReport.h"
#include "platform/TStringList.h"
#include "report/Figures.h"
#include "report/RunSummary.h"

#include <QJsonArray>    // for QJsonArray
#include <QJsonDocument> // for QJsonDocument
#include <QJsonObject>   // for QJsonObject

#include <gtest/gtest.h>

namespace {

using Label = RunView::Label;
using Pane = RunView::Pane;

// The report as Qt's JSON classes write it: the bytes the CLI's own writer must give.
QByteArray qtJson(const QString &file, const ReportView &view, const FinderParts &finder,
                  const QString &error, const FindStatistics *stats, const QStringList &warnings = {})
{
    auto lines = [&view](Pane p) { return QJsonArray::fromStringList(view.pane(p)); };
    const QJsonObject report{
        {QStringLiteral("file"), file},
        {QStringLiteral("lineCount"), view.label(Label::lblAnzZeilen)},
        {QStringLiteral("queryName"), view.label(Label::lblPQ)},
        {QStringLiteral("finder"), view.label(Label::lblFinder)},
        {QStringLiteral("finderId"), finder.id},
        {QStringLiteral("finderName"), finder.name},
        {QStringLiteral("formatVersion"), 1},
        {QStringLiteral("findCount"), view.label(Label::lblAnz)},
        {QStringLiteral("distributionRows"), view.label(Label::lblTage)},
        {QStringLiteral("dates"), lines(Pane::RichEdit1)},
        {QStringLiteral("perDay"), lines(Pane::RichEdit2)},
        {QStringLiteral("distribution"), lines(Pane::RichEdit3)},
        {QStringLiteral("error"), error.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(error)},
        {QStringLiteral("statistics"), stats ? statisticsObject(*stats) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("warnings"), QJsonArray::fromStringList(warnings)},
    };
    return QJsonDocument(report).toJson(QJsonDocument::Compact) + '\n';
}

QString everyAsciiCodeUnit()
{
    QString text;
    for (char16_t c = 0; c < 0x80; ++c)
        text += QChar(c);
    return text;
}

// Escapes, umlauts and ASCII in every piece of a long text.
const QString kFiller = u"a\"\\\n\x01ö-"_qs;

struct TextCase
{
    const char *name;
    QString text;
};
FUNDTAGE_PRINT_CASE_BY_NAME(TextCase)

class JsonText : public ::testing::TestWithParam<TextCase>
{
};

// Each text in every place a report holds one: the labels, the three panes, the file's name and the error.
TEST_P(JsonText, IsWrittenAsQtWritesIt)
{
    const QString &t = GetParam().text;
    ReportView view;
    for (const Label label :
         {Label::lblAnzZeilen, Label::lblPQ, Label::lblFinder, Label::lblAnz, Label::lblTage})
        view.setLabel(label, t);
    for (const Pane pane : {Pane::RichEdit1, Pane::RichEdit2, Pane::RichEdit3}) {
        view.appendLine(pane, t);
        view.appendLine(pane, u"2024-01-02"_qs);
        view.appendLine(pane, t);
    }
    EXPECT_EQ(jsonReport(t, view, {t, t}, t, nullptr, {t, t}).whole(),
              qtJson(t, view, {t, t}, t, nullptr, {t, t}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonText,
    ::testing::Values(
        TextCase{"plain", u"4711 - J"_qs}, TextCase{"null", QString()}, TextCase{"empty", u""_qs},
        TextCase{"quote", u"a\"b"_qs}, TextCase{"backslash", u"a\\b"_qs}, TextCase{"slash", u"a/b"_qs},
        TextCase{"tab_and_line_breaks", u"a\tb\nc\rd"_qs},
        TextCase{"control_characters", QString::fromUtf8("\x01\x08\x0c\x1f", 4)},
        TextCase{"delete", u"a\x7f"_qs}, TextCase{"umlaut", u"Jörg & Anna"_qs},
        TextCase{"replacement_character", u"a\uFFFDb"_qs}, TextCase{"surrogate_pair", u"\U0001F600"_qs},
        TextCase{"lone_surrogate", QString(QChar(0xD800))}, TextCase{"line_separator", u"a\u2028b"_qs},
        TextCase{"byte_order_mark", u"\uFEFFx"_qs}, TextCase{"every_ascii_code_unit", everyAsciiCodeUnit()},
        // Longer than a piece of the query name as it is written: a pair of surrogates where a piece would
        // end, escapes and other characters in every piece.
        TextCase{"longer_than_a_piece_with_a_pair_at_the_seam",
                 acrossReportPieces(kFiller, u"\U0001F600"_qs)},
        TextCase{"longer_than_a_piece_with_a_lone_surrogate_at_the_seam",
                 acrossReportPieces(kFiller, QString(QChar(0xD800)))}),
    CaseName());

TEST(JsonReport, EmptyRunAndStatisticsAsQtWritesThem)
{
    ReportView view;
    EXPECT_EQ(jsonReport(u"leer.gpx"_qs, view, {}, QString(), nullptr).whole(),
              qtJson(u"leer.gpx"_qs, view, {}, QString(), nullptr));

    TStringList dates;
    dates.SetDuplicates(TStringList::Duplicates::Accept);
    dates.SetSorted(true);
    for (const QString &d : {u"2024-03-15"_qs, u"2024-04-02"_qs, QString(), u"2024-04-02"_qs})
        dates.Add(d);
    view.appendLines(Pane::RichEdit1, dates);
    const auto stats = std::make_shared<const FindStatistics>(computeStatistics(dates));
    const FinderParts finder{u"4711"_qs, u"A - B"_qs};
    EXPECT_EQ(jsonReport(u"f.gpx"_qs, view, finder, QString(), stats).whole(),
              qtJson(u"f.gpx"_qs, view, finder, QString(), stats.get()));
}

// A run of thousands of types, sizes, countries, states and find days, as a list of a text per cache holds
// them, written a piece at a time: the bytes Qt writes for the report whole, in pieces of a bounded size, and
// a writer that refuses a piece amid the statistics ends the write.
TEST(JsonReport, StatisticsOfManyNamesInPiecesAsQtWritesThem)
{
    CacheStatistics c;
    for (int i = 0; i < 3000; ++i) {
        const QString n = QString::number(i);
        c.cacheTypes.emplace_back(u"Typ "_qs + n, i + 1);
        c.containers.emplace_back(u"Größe \""_qs + n, 2);
        c.countries.emplace_back(u"Land\t"_qs + n, 1);
        c.states.push_back({i, u"Region \U0001F600 "_qs + n, i});
    }
    FindStatistics figures;
    figures.caches = std::make_shared<const CacheStatistics>(c);
    // A figure made whole before and longer than a piece: a count under each of 8,000 days.
    for (int d = 0; d < 8000; ++d)
        figures.perDay.push_back({QDate(2000, 1, 1).addDays(d), d % 7});
    const auto stats = std::make_shared<const FindStatistics>(figures);
    ReportView view;
    view.appendLine(Pane::RichEdit1, u"2024-01-02"_qs);
    const ReportPieces report = jsonReport(u"f.gpx"_qs, view, {}, QString(), stats, {u"Hinweis"_qs});

    const WrittenReport written = writtenInPieces(report);
    EXPECT_TRUE(written.all);
    ASSERT_GT(written.bytes.size(), 3 * ReportPieces::kPiece);
    EXPECT_EQ(written.bytes, qtJson(u"f.gpx"_qs, view, {}, QString(), stats.get(), {u"Hinweis"_qs}));
    EXPECT_LE(written.largestPiece, 2 * ReportPieces::kPiece);

    int pieces = 0;
    EXPECT_FALSE(report.write([&](QByteArrayView) { return ++pieces < 3; }));
    EXPECT_EQ(pieces, 3);
}

} // namespace
