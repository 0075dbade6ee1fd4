#include <QCoreApplication> // for QCoreApplication
#include <QLocale>          // for QLocale

#include <gtest/gtest.h>

// The date order depends on the locale: every test runs with the German one, whatever the machine's.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
