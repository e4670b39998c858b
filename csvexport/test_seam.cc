#include "csvexport/test_seam.h"

#include <filesystem>
#include <string>
#include <utility>

#include "records/database_names.h"
#include "text/ascii_case.h"

namespace {

SeamedSystem* self(void* context) { return static_cast<SeamedSystem*>(context); }

// The index of the database whose file `path` names, in any letter case
// (as the run finds them), or -1.
int databaseIndex(const NativeChar* path) {
  const std::string name = std::filesystem::path(path).filename().string();
  for (int i = 0; i < kDatabaseCount; ++i) {
    if (equalsIgnoringAsciiCase(name.c_str(), name.size(), kDatabaseFiles[i])) return i;
  }
  return -1;
}

}  // namespace

const char* testSeamName(TestSeam point) {
  switch (point) {
    case TestSeam::outputFound:
      return "output-found";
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

SeamedSystem::SeamedSystem(TestSeamHook hook) : hook_(std::move(hook)), calls_(systemCalls()) {
  calls_.context = this;
  calls_.openOutput = openOutput;
  calls_.writeOutput = writeOutput;
  calls_.finishOutput = finishOutput;
  calls_.databases = {this, openDatabase, databaseUnchanged, systemDatabaseAccess().stillAt};
}

bool SeamedSystem::reach(TestSeam point, int detail) const {
  return hook_ ? hook_(point, detail) : false;
}

bool SeamedSystem::openOutput(void* context, OutputPlace* place, OutputFile* file) {
  self(context)->reach(TestSeam::outputFound, 0);
  if (!openOutputFile(place, file)) return false;
  self(context)->reach(TestSeam::outputOpened, 0);
  return true;
}

bool SeamedSystem::writeOutput(void* context, OutputFile* file, const char* bytes,
                               std::size_t length) {
  if (self(context)->reach(TestSeam::write, 0)) return false;
  return writeOutputFile(file, bytes, length);
}

// The file is named first, so that the test finds it under its temporary
// name, as a program that swaps it would.
bool SeamedSystem::finishOutput(void* context, OutputPlace* place, OutputFile* file) {
  nameOutputFile(place, file);
  self(context)->reach(TestSeam::beforeRename, 0);
  return finishOutputFile(place, file);
}

bool SeamedSystem::openDatabase(void* context, const NativeChar* path, DatabaseFile* database) {
  self(context)->openDatabase_ = path == nullptr ? -1 : databaseIndex(path);
  return openDatabaseFile(path, database);
}

bool SeamedSystem::databaseUnchanged(void* context, const DatabaseFile* database) {
  self(context)->reach(TestSeam::databaseRead, self(context)->openDatabase_);
  return databaseFileUnchanged(database);
}
