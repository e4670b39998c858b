// The seams' hook, compiled only into the test libraries.

#include "csvexport/test_seam.h"

#include <utility>

namespace {

TestSeamHook& installedHook() {
  static TestSeamHook hook;
  return hook;
}

}  // namespace

const char* testSeamName(TestSeam point) {
  switch (point) {
    case TestSeam::outputOpened:
      return "output-opened";
    case TestSeam::write:
      return "write";
    case TestSeam::databaseRead:
      return "database-read";
    case TestSeam::beforeRename:
      return "before-rename";
  }
  return "";
}

void setTestSeamHook(TestSeamHook hook) { installedHook() = std::move(hook); }

bool reachTestSeam(TestSeam point, int detail) {
  const TestSeamHook& hook = installedHook();
  return hook ? hook(point, detail) : false;
}
