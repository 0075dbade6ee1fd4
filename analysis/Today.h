#pragma once

#include <QDate> // for QDate

// The day the figures take as today: a hidden date after it is no real date, and the hidden months end with
// its month at the latest. The programs ask the clock; a test pins a day, so that its figures do not move
// with the calendar.
QDate today();
// Pins `day` as today; a null date gives the clock back.
void pinToday(QDate day);
