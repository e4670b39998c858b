#include "csvexport/output_file.h"

#include <filesystem>
#include <system_error>

bool isSameExistingFile(const char* first, const char* second) {
  std::error_code error;
  const bool same = std::filesystem::equivalent(first, second, error);
  return same && !error;
}
