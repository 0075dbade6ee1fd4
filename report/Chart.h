#pragma once

#include <QString> // for QString

#include <utility>
#include <vector>

// The report page's charts, drawn as inline SVG in the page's bar colour.

// How wide a digit of the page's text of 14 units is in DejaVu Sans; most letters are at most as wide, "m",
// "M" and "W" wider (the bars' label column counts those apart).
inline constexpr double kDigitWidth = 8.9;

struct Bar
{
    QString label; // under the bar; a range "11–20" goes on two lines
    qint64 value;
    QString title;        // the bar's hover title and accessible name
    bool grouped = false; // stands for a range of slots, as the distribution's tail does
};

// A bar chart with a labelled value axis. Each bar carries its figure as its title, and as a label above it
// where there is room; a slot without a value keeps its place and label, so that a gap shows as one. Grouped
// bars, which come last, stand apart behind a dashed line and are drawn as outlines, so that a range of many
// counts does not pass for one count of the scale. The chart is named `name` for a screen reader, and each
// bar is an image of its own with its title as its name. Its width is chosen so that its text of 14 units
// still prints at 8 pt on A4. Texts are escaped here.
QString barChart(const std::vector<Bar> &bars, const QString &name, const QString &xTitle,
                 const QString &yTitle);

// Horizontal bars, one per text and most first, each with its figure as title. The labels' column is as wide
// as the longest label needs, each character as wide as its widest kind is, so that "Groundspeak Lost and
// Found Celebration" and 40 letters "W" are not cut off at the left; longer texts from a hostile file end in
// "…" there and stand whole in the title. An empty text is shown as "unbekannt". Each text is shown as
// `shownAs` names it, and where that differs, the label's title gives the text as written. `name` is markup
// already.
QString textBars(const std::vector<std::pair<QString, qint64>> &counts, const QString &name,
                 QString (*shownAs)(const QString &text));

// A slot of the distribution's chart: the finds on a day, both ends counted.
struct Slot
{
    qint64 from;
    qint64 to;
};

// The distribution's slots up to a best day of `max` finds: every count up to 30 at its place; beyond, the
// counts 1 to 10 and then six ranges that widen, so that a tail up to 1999 stays sixteen bars wide enough for
// their labels.
std::vector<Slot> distributionSlots(qint64 max);
