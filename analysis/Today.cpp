/*
 * Keeps one process-wide day that overrides the clock while it is valid.
 */
#include "Today.h"

namespace {

QDate &pinned()
{
    static QDate day;
    return day;
}

} // namespace

QDate today()
{
    return pinned().isValid() ? pinned() : QDate::currentDate();
}

void pinToday(QDate day)
{
    pinned() = day;
}
