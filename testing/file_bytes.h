// Files read and written whole, for tests and tools.

#ifndef TAVIK2CSV_TESTING_FILE_BYTES_H_
#define TAVIK2CSV_TESTING_FILE_BYTES_H_

#include <optional>
#include <string>

// Writes `bytes` to `path`, replacing what is there. Returns false on failure.
bool writeFileBytes(const std::string& path, const std::string& bytes);

// The whole contents of `path`, or nothing when it cannot be opened.
std::optional<std::string> readFileIfPresent(const std::string& path);

// The whole contents of `path`, or "" when it cannot be opened.
std::string readFileBytes(const std::string& path);

#endif  // TAVIK2CSV_TESTING_FILE_BYTES_H_
