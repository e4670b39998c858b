#include "csvexport/console_messages.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/console.h"

namespace {

// Each double-byte character is written as its two escaped bytes.

// Tavik.csv ファイルを作成できません。
constexpr char kCannotCreate[] =
    "Tavik.csv "
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82"
    "\xF1\x81\x42";
// Tavik.csv ファイルに書き込めません。
constexpr char kCannotWrite[] =
    "Tavik.csv "
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82"
    "\xF1\x81\x42";
// 成功しました。
constexpr char kSuccess[] = "\x90\xAC\x8C\xF7\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\r\n";
// " を開けません。"
constexpr char kCannotOpenSuffix[] = " \x82\xF0\x8A\x4A\x82\xAF\x82\xDC\x82\xB9\x82\xF1\x81\x42";
// " を読み込めません。"
constexpr char kUnreadableSuffix[] =
    " \x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x81\x42";
// " のレコードが多すぎます。"
constexpr char kTooManyRecordsSuffix[] =
    " \x82\xCC\x83\x8C\x83\x52\x81\x5B\x83\x68\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81"
    "\x42";
// " に長すぎる文字列があります。"
constexpr char kTextTooLongSuffix[] =
    " \x82\xC9\x92\xB7\x82\xB7\x82\xAC\x82\xE9\x95\xB6\x8E\x9A\x97\xF1\x82\xAA\x82\xA0\x82\xE8\x82"
    "\xDC\x82\xB7\x81\x42";

constexpr std::size_t kLongestSuffix =
    std::max({sizeof kCannotOpenSuffix, sizeof kUnreadableSuffix, sizeof kTooManyRecordsSuffix,
              sizeof kTextTooLongSuffix}) -
    1;

constexpr std::size_t longestDatabaseName() {
  std::size_t longest = 0;
  for (const char* name : kDatabaseFiles) {
    longest = std::max(longest, std::char_traits<char>::length(name));
  }
  return longest;
}

// Every message is shown whole as text: checked here, when compiled.
static_assert(longestDatabaseName() + kLongestSuffix <= kConsoleMessageCapacity);
static_assert(sizeof kCannotCreate - 1 <= kConsoleMessageCapacity);
static_assert(sizeof kCannotWrite - 1 <= kConsoleMessageCapacity);
static_assert(sizeof kSuccess - 1 <= kConsoleMessageCapacity);

const char* databaseFailureSuffix(DatabaseStatus status) {
  switch (status) {
    case DatabaseStatus::cannotOpen:
      return kCannotOpenSuffix;
    case DatabaseStatus::tooManyRecords:
      return kTooManyRecordsSuffix;
    case DatabaseStatus::textTooLong:
      return kTextTooLongSuffix;
    case DatabaseStatus::ok:
    case DatabaseStatus::unreadable:
      break;
  }
  return kUnreadableSuffix;
}

}  // namespace

void printCannotCreate(std::FILE* console) {
  writeConsoleMessage(console, kCannotCreate, sizeof kCannotCreate - 1);
}

void printCannotWrite(std::FILE* console) {
  writeConsoleMessage(console, kCannotWrite, sizeof kCannotWrite - 1);
}

void printSuccess(std::FILE* console) {
  writeConsoleMessage(console, kSuccess, sizeof kSuccess - 1);
}

void printDatabaseFailure(std::FILE* console, int database, DatabaseStatus status) {
  // One message, so one write: the name and its suffix together.
  char message[kConsoleMessageCapacity + 1];
  const char* const name = kDatabaseFiles[database];
  const char* const suffix = databaseFailureSuffix(status);
  const std::size_t nameLength = std::strlen(name);
  const std::size_t suffixLength = std::strlen(suffix);
  std::memcpy(message, name, nameLength + 1);
  std::memcpy(message + nameLength, suffix, suffixLength + 1);
  writeConsoleMessage(console, message, nameLength + suffixLength);
}
