/*
 * Walks a folder tree and collects the paths whose last part has the form of a temporary output's
 * name. Only names are tested, so a folder with such a name is listed too.
 */
#include "testing/temporary_files.h"

#include <filesystem>

bool isTemporaryOutputName(const std::string& name) {
  const std::string suffix = ".tmp";
  return name.size() > suffix.size() && name[0] == '.' &&
         name.find(".tavik2csv-") != std::string::npos &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> temporaryOutputFiles(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code error;
  // An error on opening or advancing ends the walk without an exception, and what was found so far
  // is returned; a folder that does not exist gives an empty list.
  for (auto entry = std::filesystem::recursive_directory_iterator(
           folder, std::filesystem::directory_options::skip_permission_denied, error);
       !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    if (isTemporaryOutputName(entry->path().filename().string())) {
      found.push_back(entry->path().string());
    }
  }
  return found;
}
