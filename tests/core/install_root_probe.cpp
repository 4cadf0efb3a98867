// Prints the install root the library finds, for tests that run it from a folder of their choice.
#include <cstdio>

#include <QString>

#include "core/install_root.h"

int main() {
  std::printf("%s\n", QString::fromStdWString(installRoot()).toUtf8().constData());
  return 0;
}
