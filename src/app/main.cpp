/*
 * Starts Qt, then runs the program on a Qt host; its result becomes the exit code.
 */
#include <QApplication>
#include <string>
#include <vector>

#include "platform/qt/qt_host.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Copied after QApplication, which takes Qt's own options out of argc and argv.
  std::vector<std::string> arguments(argv, argv + argc);
  wyndra::platform::qt::QtHost host;
  return wyndra::run_program(host, arguments);
}
