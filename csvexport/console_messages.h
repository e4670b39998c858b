// The program's console messages, their texts from the message table
// (messages/messages.txt) in Shift_JIS. A run prints exactly one. Failure
// messages have no line end; the success message ends with CR LF, like the
// CSV file's lines.
//
// A console or terminal also gets lines after the message that show the
// way: where the run looked for the databases and what to drop on the
// program, why the CSV file cannot be created, and where the file went.
// Files, pipes and devices get the message's bytes alone, as scripts
// expect (platform/console.h).

#ifndef TAVIK2CSV_CSVEXPORT_CONSOLE_MESSAGES_H_
#define TAVIK2CSV_CSVEXPORT_CONSOLE_MESSAGES_H_

#include <cstdio>

#include "csvexport/command_line.h"
#include "csvexport/output_formats.h"
#include "palmdb/palm_database_reader.h"
#include "platform/native_text.h"
#include "platform/output_file.h"
#include "records/database_names.h"

// Where a run looked and wrote, for a console's lines.
struct RunPlaces {
  const NativeChar* inputFolder;    // where the databases were looked for, "" for the current
  const NativeChar* subfolder;      // the folder below it that held them, or null
  const NativeChar* outputPath;     // the CSV file as given, or null for standard output
  const OutputFormatEntry* format;  // the output's, whose file the messages name
};

// "Tavik.csv ファイルを作成できません。": the CSV file cannot be created
// (the format's own message: "Tavik.xlsx ファイルを作成できません。" for the
// workbook).
// Names the default file whatever path was given. A console also gets the
// file's full path and, where known, why and what to do: `failure`, or
// that the file is a database's (`databasePlace`).
void printCannotCreate(std::FILE* console, const RunPlaces& places, CreateFailure failure,
                       bool databasePlace);

// "Tavik.csv ファイルに書き込めません。": writing the CSV file failed
// (the format's own message: "Tavik.xlsx ファイルに書き込めません。" for the
// workbook).
void printCannotWrite(std::FILE* console, const RunPlaces& places);

// "成功しました。" and CR LF; a console also gets the full path written.
void printSuccess(std::FILE* console, const RunPlaces& places);

// What a console is told after a database's message.
enum class DatabaseHint {
  none,
  notFound,      // the database is not there
  beingWritten,  // another program still held it open for writing
};

// The message for `database` (a DatabaseIndex), which failed with `status`
// (not ok), naming it by its bare file name:
//   cannotOpen      "<file> を開けません。"
//   unreadable      "<file> を読み込めません。"
//   tooManyRecords  "<file> のレコードが多すぎます。"
//   textTooLong     "<file> に長すぎる文字列があります。"
// For a database that is not there (`hint` notFound) a console also gets
// the full path of the folder searched, that the backup folder or the Palm
// user folder can be dropped on the program or given with -i:, and where
// Palm Desktop keeps the backups; for one being written, that another
// program is writing it and to run again when it is done.
void printDatabaseFailure(std::FILE* console, int database, DatabaseStatus status,
                          const RunPlaces& places, DatabaseHint hint);

// The refusal of an input folder with databases in `count` (two or more)
// of its subfolders: the first two named, in double quotes, then what to
// do.
void printSeveralSubfolders(std::FILE* console, const NativeChar* first, const NativeChar* second,
                            int count);

// The refusal of `commandLine` (its problem set): the argument it names,
// in double quotes, what is wrong in Japanese and English, and a pointer to
// --help. Like every failure message, it has no line end of its own.
void printArgumentProblem(std::FILE* console, const CommandLine& commandLine);

#endif  // TAVIK2CSV_CSVEXPORT_CONSOLE_MESSAGES_H_
