#include "csvexport/console_messages.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/native_text.h"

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

// The refusals of a command line, in Japanese and English, around the
// argument they name in double quotes.
// ": 使えない引数です。 (unknown argument.)
constexpr char kUnknownOption[] =
    "\": \x8E\x67\x82\xA6\x82\xC8\x82\xA2\x88\xF8\x90\x94\x82\xC5\x82\xB7\x81\x42 (unknown argu"
    "ment.)";
// ": 使えない引数です。
constexpr char kUnknownOptionMeant[] =
    "\": \x8E\x67\x82\xA6\x82\xC8\x82\xA2\x88\xF8\x90\x94\x82\xC5\x82\xB7\x81\x42";
//  のことですか? (unknown argument: did you mean
constexpr char kDidYouMean[] =
    " \x82\xCC\x82\xB1\x82\xC6\x82\xC5\x82\xB7\x82\xA9? (unknown argument: did you mean ";
// ": 全角の文字が入っています。半角で
constexpr char kFullWidth[] =
    "\": \x91\x53\x8A\x70\x82\xCC\x95\xB6\x8E\x9A\x82\xAA\x93\xFC\x82\xC1\x82\xC4\x82\xA2"
    "\x82\xDC\x82\xB7\x81\x42\x94\xBC\x8A\x70\x82\xC5 ";
//  と入力してください。 (full-width characters: type
constexpr char kTypeInHalfWidth[] =
    " \x82\xC6\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42 (full-wi"
    "dth characters: type ";
//  in half-width ones.)
constexpr char kInHalfWidth[] = " in half-width ones.)";
// ": 形式は sjis か utf8 です。 (the formats are sjis and utf8.)
constexpr char kUnknownFormat[] =
    "\": \x8C\x60\x8E\xAE\x82\xCD sjis \x82\xA9 utf8 \x82\xC5\x82\xB7\x81\x42 (the formats are "
    "sjis and utf8.)";
// ": パスはコロンのすぐ後に、空白を入れずに続けてください。 (write the path right after the colon,
// with no blank.)
constexpr char kPathApart[] =
    "\": \x83\x70\x83\x58\x82\xCD\x83\x52\x83\x8D\x83\x93\x82\xCC\x82\xB7\x82\xAE\x8C\xE3"
    "\x82\xC9\x81\x41\x8B\xF3\x94\x92\x82\xF0\x93\xFC\x82\xEA\x82\xB8\x82\xC9\x91\xB1\x82\xAF"
    "\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42 (write the path right after the colon, wi"
    "th no blank.)";
// ": -i: とフォルダーの両方が指定されています。どちらか一方にしてください。 (both -i: and a folder
// are given: keep one.)
constexpr char kPathAndInputFolder[] =
    "\": -i: \x82\xC6\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B\x82\xCC\x97\xBC\x95\xFB\x82\xAA"
    "\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42\x82\xC7\x82\xBF"
    "\x82\xE7\x82\xA9\x88\xEA\x95\xFB\x82\xC9\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2"
    "\x81\x42 (both -i: and a folder are given: keep one.)";
// ": このフォルダーやファイルは見つかりません。 (no such folder or file.)
constexpr char kPathNotFound[] =
    "\": \x82\xB1\x82\xCC\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B\x82\xE2\x83\x74\x83\x40"
    "\x83\x43\x83\x8B\x82\xCD\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42 ("
    "no such folder or file.)";
// ": TavikDB.PDB などのデータベースではありません。 (not one of the four databases, such as
// TavikDB.PDB.)
constexpr char kNotADatabase[] =
    "\": TavikDB.PDB \x82\xC8\x82\xC7\x82\xCC\x83\x66\x81\x5B\x83\x5E\x83\x78\x81\x5B\x83\x58"
    "\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42 (not one of the four data"
    "bases, such as TavikDB.PDB.)";
// ": ほかのファイルとは別のフォルダーにあります。1 つのフォルダーのものだけを指定してください。 (in
// another folder than the other files: give the files of one folder.)
constexpr char kPathsInOtherFolders[] =
    "\": \x82\xD9\x82\xA9\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC6\x82\xCD\x95\xCA"
    "\x82\xCC\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B\x82\xC9\x82\xA0\x82\xE8\x82\xDC\x82\xB7"
    "\x81\x42"
    "1 \x82\xC2\x82\xCC\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B\x82\xCC\x82\xE0"
    "\x82\xCC\x82\xBE\x82\xAF\x82\xF0\x8E\x77\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3"
    "\x82\xA2\x81\x42 (in another folder than the other files: give the files of one folder.)";
//  使い方は tavik2csv --help で表示されます。 (tavik2csv --help shows the usage.)
constexpr char kSeeUsage[] =
    " \x8E\x67\x82\xA2\x95\xFB\x82\xCD tavik2csv --help \x82\xC5\x95\x5C\x8E\xA6\x82\xB3"
    "\x82\xEA\x82\xDC\x82\xB7\x81\x42 (tavik2csv --help shows the usage.)";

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

void printArgumentProblem(std::FILE* console, const CommandLine& commandLine) {
  const NativeChar* const argument = commandLine.problemArgument;
  const char* const meant = commandLine.meantOption;
  const std::size_t meantLength = meant == nullptr ? 0 : std::strlen(meant);
  MessagePiece pieces[8] = {{"\"", 1, nullptr}, {nullptr, 0, argument}};
  std::size_t count = 2;
  auto add = [&](const char* text, std::size_t length) {
    pieces[count++] = {text, length, nullptr};
  };
  switch (commandLine.problem) {
    case ArgumentProblem::unknownOption:
      if (meant == nullptr) {
        add(kUnknownOption, sizeof kUnknownOption - 1);
        break;
      }
      add(kUnknownOptionMeant, sizeof kUnknownOptionMeant - 1);
      add(meant, meantLength);
      add(kDidYouMean, sizeof kDidYouMean - 1);
      add(meant, meantLength);
      add("?)", 2);
      break;
    case ArgumentProblem::fullWidthOption:
      add(kFullWidth, sizeof kFullWidth - 1);
      add(meant, meantLength);
      add(kTypeInHalfWidth, sizeof kTypeInHalfWidth - 1);
      add(meant, meantLength);
      add(kInHalfWidth, sizeof kInHalfWidth - 1);
      break;
    case ArgumentProblem::unknownFormat:
      add(kUnknownFormat, sizeof kUnknownFormat - 1);
      break;
    case ArgumentProblem::pathApartFromOption:
      add(kPathApart, sizeof kPathApart - 1);
      break;
    case ArgumentProblem::pathAndInputFolder:
      add(kPathAndInputFolder, sizeof kPathAndInputFolder - 1);
      break;
    case ArgumentProblem::pathNotFound:
      add(kPathNotFound, sizeof kPathNotFound - 1);
      break;
    case ArgumentProblem::notADatabase:
      add(kNotADatabase, sizeof kNotADatabase - 1);
      break;
    case ArgumentProblem::pathsInOtherFolders:
    case ArgumentProblem::none:
      add(kPathsInOtherFolders, sizeof kPathsInOtherFolders - 1);
      break;
  }
  add(kSeeUsage, sizeof kSeeUsage - 1);
  writeConsoleMessage(console, pieces, count);
}
