/*
 * Turns the progress of the challenges into one figure, filling the JSON array and the rows of the
 * text block in the same pass. The object keys are written by hand in alphabetical order, so a new
 * key has to go in at its place. challengesFigure() computes the progress itself from the
 * statistics and takes the wording of a challenge's state from roundsText(), which other code can
 * call alone.
 */
#include "ChallengeFigures.h"

#include "JsonBytes.h"
#include "analysis/Challenges.h"

#include <QStringList> // for QStringList

FigureValue challengesFigure(const FindStatistics &stats)
{
    FigureValue v;
    JsonBytes json;
    json.openArray();
    for (const ChallengeProgress &p : computeChallenges(stats)) {
        const QString caption = QString::fromUtf16(p.challenge->caption);
        json.openObject();
        json.key("caption");
        json.text(caption);
        json.key("done");
        json.number(p.done);
        json.key("id");
        json.text(QString::fromLatin1(p.challenge->id));
        json.key("missing");
        json.openArray();
        QStringList missing;
        // p.missing holds places in p.cells. Each goes into the JSON; with 30 missing the row
        // names 24 and adds "und 6 weitere".
        for (const qsizetype cell : p.missing) {
            json.text(p.cells[size_t(cell)].key);
            if (missing.size() < kMissingNamed)
                missing.append(p.cells[size_t(cell)].key);
        }
        json.closeArray();
        json.key("of");
        json.number(qint64(p.cells.size()));
        json.key("rounds");
        json.number(p.rounds);
        json.closeObject();
        QString text = roundsText(p);
        if (!missing.isEmpty())
            text += QStringLiteral("; es fehlen ") + missing.join(QStringLiteral(", "));
        if (qsizetype(p.missing.size()) > kMissingNamed)
            text += QStringLiteral(" und %1 weitere")
                        .arg(numberText(qsizetype(p.missing.size()) - kMissingNamed));
        v.rows.push_back({caption, text});
    }
    json.closeArray();
    v.json = json.take();
    return v;
}

QString roundsText(const ChallengeProgress &p)
{
    // Without cells there is no round to count.
    if (p.cells.empty())
        return QStringLiteral("–");
    const QString rounds =
        p.rounds == 1 ? QStringLiteral("1 Runde") : numberText(p.rounds) + QStringLiteral(" Runden");
    return rounds +
           QStringLiteral(", %1. Runde: %2 von %3")
               .arg(numberText(p.rounds + 1), numberText(p.done), numberText(qint64(p.cells.size())));
}
