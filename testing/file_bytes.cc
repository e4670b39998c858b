/*
 * Moves whole files between disk and strings through C stdio in binary mode, so bytes pass
 * unchanged. readFileBytes rests on readFileIfPresent and gives up its distinction between a file
 * that cannot be opened and an empty one.
 */
#include "testing/file_bytes.h"

#include <cstdio>

bool writeFileBytes(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first so that the file is closed even after a short write; its final flush can
  // fail too.
  return std::fclose(file) == 0 && written;
}

std::optional<std::string> readFileIfPresent(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::string bytes;
  char buffer[8192];
  std::size_t length;
  while ((length = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, length);
  std::fclose(file);
  return bytes;
}

std::string readFileBytes(const std::string& path) {
  return readFileIfPresent(path).value_or(std::string());
}
