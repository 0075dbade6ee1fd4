#include <QCoreApplication> // for QCoreApplication
#include <QtGlobal>         // for qputenv

#include <gtest/gtest.h>

// The date order follows the collation locale: every test runs with the German one, whatever the machine's.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qputenv("LC_ALL",
            "de_DE.UTF-8"); // after the application has set the C library's locale from the real one
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
