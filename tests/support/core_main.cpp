// The tests of what needs no screen (the club's rules) run without a
// QApplication: nothing they link could show a window.
#include "runtime/core/globals.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    rt::readTimeZoneOnce();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
