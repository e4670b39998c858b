#include "csvexport/console_messages.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "messages/message_texts.h"
#include "platform/console.h"
#include "platform/files.h"

namespace {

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

// The longest lines a console gets after a message.
constexpr std::size_t kLongestConsoleLines =
    sizeof kConsoleFolderSearched + sizeof kConsoleWhereBackupsAre + sizeof kConsoleFileToCreate +
    sizeof kConsoleFolderNotWritable + sizeof kConsoleSubfolderUsed + sizeof kConsoleFileWritten;

// Every message is shown whole as text: checked here, when compiled.
static_assert(longestDatabaseName() + kLongestSuffix + kLongestConsoleLines <=
              kConsoleMessageCapacity);
static_assert(longestDatabaseName() + sizeof kUnreadableSuffix + sizeof kConsoleSubfolderUsed +
                  sizeof kConsoleBeingWritten <=
              kConsoleMessageCapacity);
static_assert(kFormatMessageCapacity + kLongestConsoleLines <= kConsoleMessageCapacity);
static_assert(sizeof kSuccess + kLongestConsoleLines <= kConsoleMessageCapacity);

// One message's pieces, put together before its one write.
struct Message {
  static constexpr std::size_t kCapacity = 16;
  MessagePiece pieces[kCapacity];
  std::size_t count = 0;

  void add(const char* text, std::size_t length) {
    if (count < kCapacity) pieces[count++] = {text, length, nullptr};
  }
  template <std::size_t size>
  void add(const char (&text)[size]) {
    add(text, size - 1);
  }
  void add(const MessageText& text) { add(text.bytes, text.length); }
  void addNative(const NativeChar* text) {
    if (count < kCapacity) pieces[count++] = {nullptr, 0, text};
  }
  void write(std::FILE* console) const { writeConsoleMessage(console, pieces, count); }
};

// Whether `console` shows the message as text to a person, who then gets
// the lines after it.
bool showsText(std::FILE* console) { return consoleFormOf(console) != ConsoleForm::shiftJisBytes; }

// `path` in full, for a person to read; `slot` 0 or 1, one for each
// native piece a message holds.
const NativeChar* fullPath(const NativeChar* path, int slot) {
  static NativeChar paths[kConsoleNativePieces][kPathCapacity];
  NativeChar* const full = paths[slot];
  if (!fullPathOf(path, full, kPathCapacity)) full[0] = 0;
  return full;
}

// The line naming the subfolder that held the databases, if one did.
void addSubfolder(Message* message, const RunPlaces& places) {
  if (places.subfolder == nullptr) return;
  message->add(kConsoleSubfolderUsed);
  message->addNative(fullPath(places.subfolder, 1));
}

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

void addCreateFailure(Message* message, CreateFailure failure, bool databasePlace) {
  if (databasePlace) {
    message->add(kConsoleDatabasePlace);
    return;
  }
  switch (failure) {
    case CreateFailure::heldOpen:
      message->add(kConsoleHeldOpen);
      break;
    case CreateFailure::readOnly:
      message->add(kConsoleReadOnly);
      break;
    case CreateFailure::folderNotWritable:
      message->add(kConsoleFolderNotWritable);
      break;
    case CreateFailure::noSpace:
      message->add(kConsoleNoSpace);
      break;
    case CreateFailure::nameRefused:
      message->add(kConsoleNameRefused);
      break;
    case CreateFailure::noFolder:
      message->add(kConsoleNoFolder);
      break;
    case CreateFailure::folderInPlace:
      message->add(kConsoleFolderInPlace);
      break;
    case CreateFailure::unknown:
      break;
  }
}

}  // namespace

void printCannotCreate(std::FILE* console, const RunPlaces& places, CreateFailure failure,
                       bool databasePlace) {
  Message message;
  message.add(places.format->cannotCreate);
  if (showsText(console) && places.outputPath != nullptr) {
    if (places.outputPath[0] != 0) {
      message.add(kConsoleFileToCreate);
      message.addNative(fullPath(places.outputPath, 0));
    }
    addCreateFailure(&message, failure, databasePlace);
    addSubfolder(&message, places);
  }
  message.write(console);
}

void printCannotWrite(std::FILE* console, const RunPlaces& places) {
  Message message;
  message.add(places.format->cannotWrite);
  if (showsText(console)) addSubfolder(&message, places);
  message.write(console);
}

void printSuccess(std::FILE* console, const RunPlaces& places) {
  Message message;
  message.add(kSuccess);
  if (showsText(console)) {
    if (places.outputPath != nullptr) {
      message.add(kConsoleFileWritten);
      message.addNative(fullPath(places.outputPath, 0));
    }
    addSubfolder(&message, places);
  }
  message.write(console);
}

void printDatabaseFailure(std::FILE* console, int database, DatabaseStatus status,
                          const RunPlaces& places, DatabaseHint hint) {
  const char* const name = kDatabaseFiles[database];
  const char* const suffix = databaseFailureSuffix(status);
  Message message;
  message.add(name, std::strlen(name));
  message.add(suffix, std::strlen(suffix));
  if (showsText(console)) {
    if (hint == DatabaseHint::notFound) {
      message.add(kConsoleFolderSearched);
      message.addNative(
          fullPath(places.subfolder != nullptr ? places.subfolder : places.inputFolder, 0));
      message.add(kConsoleWhereBackupsAre);
    } else {
      addSubfolder(&message, places);
    }
    if (hint == DatabaseHint::beingWritten) message.add(kConsoleBeingWritten);
  }
  message.write(console);
}

void printSeveralSubfolders(std::FILE* console, const NativeChar* first, const NativeChar* second,
                            int count) {
  Message message;
  message.add("\"", 1);
  message.addNative(first);
  message.add(kSeveralSubfoldersBetween);
  message.addNative(second);
  message.add("\"", 1);
  if (count > 2) message.add(kSeveralSubfoldersMore);
  message.add(kSeveralSubfolders);
  message.write(console);
}

void printArgumentProblem(std::FILE* console, const CommandLine& commandLine) {
  const NativeChar* const argument = commandLine.problemArgument;
  const char* const meant = commandLine.meantOption;
  const std::size_t meantLength = meant == nullptr ? 0 : std::strlen(meant);
  Message message;
  message.add("\"", 1);
  message.addNative(argument);
  auto add = [&](const char* text, std::size_t length) { message.add(text, length); };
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
      add(unknownFormatText().bytes, unknownFormatText().length);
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
  message.write(console);
}
