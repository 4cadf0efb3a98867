// The Qt application of a host process. The suite's host has one before it loads the library, and Qt
// runs the event loops of the library's worker threads (the online URL check's) only in a process that
// has one: without it their queued work never runs, and every online check waits out its limit. Made
// on the first call, on the test's main thread, and kept for the life of the process.
#pragma once

#include <QCoreApplication>

inline QCoreApplication* hostApplication() {
  if (QCoreApplication* existing = QCoreApplication::instance()) return existing;
  static int argc = 1;
  static char name[] = "frameport-test-host";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* const application = new QCoreApplication(argc, argv);
  return application;
}
