// Test support: named points of a run where a test steps in, through the
// calls the run is given (run_system.h). A SeamedSystem is the system's
// own calls with a hook called at each point first: the hook can hold the
// run there while the test changes files, end it with a signal, or make
// the step fail. The program's run is the same code; only what it is
// given differs.

#ifndef TAVIK2CSV_CSVEXPORT_TEST_SEAM_H_
#define TAVIK2CSV_CSVEXPORT_TEST_SEAM_H_

#include <cstddef>
#include <functional>

#include "csvexport/run_system.h"

enum class TestSeam {
  outputFound,   // the output's place looked at and usable, nothing opened yet
  outputOpened,  // the file to write is open, nothing written yet
  write,         // before each write to it; true makes the write fail
  databaseRead,  // after a database's last read, before its version is checked
  beforeRename,  // the file is complete and named, about to be closed and renamed
};

// "output-found", "output-opened", "write", "database-read", "before-rename".
const char* testSeamName(TestSeam point);

// Called at each point with `detail`: at databaseRead the database's index
// (database_names.h), else 0. Returns true to make the step fail where a
// step can (write).
using TestSeamHook = std::function<bool(TestSeam point, int detail)>;

// The system's calls with `hook` (which may be empty) at each point.
class SeamedSystem {
 public:
  explicit SeamedSystem(TestSeamHook hook = {});
  SeamedSystem(const SeamedSystem&) = delete;
  SeamedSystem& operator=(const SeamedSystem&) = delete;

  // Valid while this object lives.
  const RunSystem& calls() const { return calls_; }

 private:
  static bool openOutput(void* context, OutputPlace* place, OutputFile* file);
  static bool writeOutput(void* context, OutputFile* file, const char* bytes, std::size_t length);
  static bool finishOutput(void* context, OutputPlace* place, OutputFile* file);
  static bool openDatabase(void* context, const NativeChar* path, DatabaseFile* database);
  static bool databaseUnchanged(void* context, const DatabaseFile* database);
  bool reach(TestSeam point, int detail) const;

  TestSeamHook hook_;
  RunSystem calls_;
  int openDatabase_ = -1;  // the index of the database opened last, or -1
};

#endif  // TAVIK2CSV_CSVEXPORT_TEST_SEAM_H_
