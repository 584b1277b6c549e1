// main() of the core tests. The C locale is set from the environment, as the
// Qt program has it from QApplication at start-up, so that a run under a
// decimal-comma locale shows any number conversion that follows the locale.
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  ::testing::InitGoogleTest(&argc, argv);
  // Earlier tests leave threads behind (the software renderer's among them):
  // a death test forks safely only by running its test afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  return RUN_ALL_TESTS();
}
