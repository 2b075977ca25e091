// The Qt side of the devices tests: QSettings must find its files in a folder of the test's
// own, which has to be set before the first QSettings object exists.

#include "../../core/support/TempDir.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>

std::filesystem::path g_configFolder;

int main(int argc, char** argv) {
    calvane::test::TempDir config;
    g_configFolder = config.path();
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
