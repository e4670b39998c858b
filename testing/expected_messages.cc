/*
 * Builds expected messages by joining file names, arguments and the message table's texts. Nothing
 * is converted, so arguments must already be in the bytes the program shows.
 */
#include "testing/expected_messages.h"

std::string cannotOpen(DatabaseIndex database) {
  // The suffix becomes a std::string first, since two character pointers cannot be added.
  return kDatabaseFiles[database] + std::string(kCannotOpenSuffix);
}

std::string unreadable(DatabaseIndex database) {
  return kDatabaseFiles[database] + std::string(kUnreadableSuffix);
}

std::string tooManyRecords(DatabaseIndex database) {
  return kDatabaseFiles[database] + std::string(kTooManyRecordsSuffix);
}

std::string textTooLong(DatabaseIndex database) {
  return kDatabaseFiles[database] + std::string(kTextTooLongSuffix);
}

std::string refusal(const std::string& argument, const std::string& problem) {
  return "\"" + argument + problem + kSeeUsage;
}

std::string unknownOptionRefusal(const std::string& argument, const std::string& meant) {
  // The meant option appears twice, once in each language of the message.
  return refusal(argument, kUnknownOptionMeant + meant + kDidYouMean + meant + "?)");
}

std::string fullWidthRefusal(const std::string& argument, const std::string& meant) {
  return refusal(argument, kFullWidth + meant + kTypeInHalfWidth + meant + kInHalfWidth);
}

std::string severalSubfolders(const std::string& first, const std::string& second, bool more) {
  // Folders a and b give "a", the text between, "b", then the optional mark for more.
  return "\"" + first + kSeveralSubfoldersBetween + second + "\"" +
         (more ? kSeveralSubfoldersMore : "") + kSeveralSubfolders;
}
