#include "csvexport/run_system.h"

namespace {

bool openThroughSystem(void*, OutputPlace* place, OutputFile* file) {
  return openOutputFile(place, file);
}

bool writeThroughSystem(void*, OutputFile* file, const char* bytes, std::size_t length) {
  return writeOutputFile(file, bytes, length);
}

bool finishThroughSystem(void*, OutputPlace* place, OutputFile* file) {
  return finishOutputFile(place, file);
}

}  // namespace

const RunSystem& systemCalls() {
  static const RunSystem calls = {nullptr, openThroughSystem, writeThroughSystem,
                                  finishThroughSystem, systemDatabaseAccess()};
  return calls;
}
