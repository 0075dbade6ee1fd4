/*
 * Gives labels and panes their names: labels from an array in the enum's order, panes by number,
 * where value 0 becomes "RichEdit1".
 */
#include "RunView.h"

#include <array>

QString labelName(RunView::Label label)
{
    static const std::array<QString, 5> names{QStringLiteral("lblAnzZeilen"), QStringLiteral("lblPQ"),
                                              QStringLiteral("lblFinder"), QStringLiteral("lblAnz"),
                                              QStringLiteral("lblTage")};
    return names[size_t(label)];
}

QString paneName(RunView::Pane pane)
{
    return QStringLiteral("RichEdit%1").arg(int(pane) + 1);
}
