// The GUI tests run headless: the offscreen platform is chosen before the QApplication exists,
// so discovery and death-test children need no display either. An explicit QT_QPA_PLATFORM
// (xcb with a DISPLAY, e.g. under Xvfb) is kept, to run them on a real window system.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/application.h"

int main(int argc, char* argv[]) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  // Death tests re-run this binary for the one test: Qt's threads must not be forked.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QApplication application(argc, argv);
  axo::platform::InitializeApplication();
  return RUN_ALL_TESTS();
}
