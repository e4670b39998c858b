// Named points of a run where a test can step in: hold the run there
// while it changes files, end it with a signal, or make the step fail.
// Only a test build has them: the test libraries compile the conversion
// with TAVIK2CSV_TEST_SEAMS (see csvexport/CMakeLists.txt) and
// csvexport/test_seam.cc; in the program each point is an empty inline
// function that returns false.

#ifndef TAVIK2CSV_CSVEXPORT_TEST_SEAM_H_
#define TAVIK2CSV_CSVEXPORT_TEST_SEAM_H_

enum class TestSeam {
  outputOpened,  // the file to write is open, nothing written yet
  write,         // before each write to it; true makes the write fail
  databaseRead,  // after a database's last read, before its version is checked
  beforeRename,  // the file is complete, about to be closed and renamed
};

#ifdef TAVIK2CSV_TEST_SEAMS

#include <functional>

// "output-opened", "write", "database-read", "before-rename".
const char* testSeamName(TestSeam point);

// Called at each point with `detail`: the database's index (database_names.h)
// at databaseRead, else 0. Returns true to make the step fail where a step
// can (write).
using TestSeamHook = std::function<bool(TestSeam point, int detail)>;

// Installs `hook` for the runs that follow; an empty one removes it.
void setTestSeamHook(TestSeamHook hook);

bool reachTestSeam(TestSeam point, int detail);

#else

inline bool reachTestSeam(TestSeam, int) { return false; }

#endif

#endif  // TAVIK2CSV_CSVEXPORT_TEST_SEAM_H_
