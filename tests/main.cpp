#include "analysis/Today.h"

#include <QCoreApplication> // for QCoreApplication
#include <QtGlobal>         // for qputenv

#include <gtest/gtest.h>

// The date order follows the collation locale: every test runs with the German one, whatever the machine's.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qputenv("LC_ALL",
            "de_DE.UTF-8"); // after the application has set the C library's locale from the real one
    // A fixed today: the figures that end with it (the hidden months) stay as the tests expect them.
    pinToday(QDate(2026, 12, 17));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
