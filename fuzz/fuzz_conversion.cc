// libFuzzer target: one input is one set of four databases (see
// testing/database_set.h), converted whole into each form of the CSV file,
// every promise of each run checked.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/conversion_check.h"
#include "testing/database_set.h"

namespace {

// One private folder per process; every input rewrites all of it. Kept in
// a plain array so that it outlives the destructors that run at exit.
char folder[256];

void removeFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

const char* workFolder() {
  if (folder[0] == '\0') {
    const std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    const std::string pattern = (base / "tavik2csv-fuzz-XXXXXX").string();
    if (pattern.size() >= sizeof folder) std::abort();
    pattern.copy(folder, pattern.size());
    if (mkdtemp(folder) == nullptr) std::abort();
    std::atexit(removeFolder);
  }
  return folder;
}

}  // namespace

// Each input is converted as it is and then, when its last byte asks for
// it, with a failing write: the byte's low three bits say which write
// (0: none), the next bit whether the failure lasts. The fuzz build writes
// the CSV file in small blocks (TAVIK2CSV_CSV_BLOCK_SIZE), so that small
// inputs make runs of many writes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const DatabaseSet set = splitDatabaseSet(data, size);
  const unsigned last = size > 0 ? data[size - 1] : 0;
  const WriteFailure failures[] = {{0, false}, {static_cast<int>(last & 7), (last & 8) != 0}};
  for (const WriteFailure& failure : failures) {
    if (&failure != failures && failure.at == 0) continue;
    for (const OutputFormat form : checkedFormats()) {
      const std::string broken = convertAndCheck(set, workFolder(), form, failure);
      if (!broken.empty()) {
        std::fprintf(stderr, "conversion (%s, write %d failing%s) broke a promise: %s\n",
                     formatName(form), failure.at, failure.lasting ? " for good" : "",
                     broken.c_str());
        std::abort();
      }
    }
  }
  return 0;
}
