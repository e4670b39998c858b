/*
 * Ties a folder under the system's temporary directory to an object's lifetime; path_ stays empty
 * when mkdtemp fails, and the destructor then removes nothing.
 */
#include "testing/scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavik2csv-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so it gets a writable, zero-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}
