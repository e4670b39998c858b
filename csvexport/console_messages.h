// The program's console messages, written in Shift_JIS. A run prints
// exactly one. Failure messages have no line end; the success message
// ends with CR LF, like the CSV file's lines.

#ifndef TAVIK2CSV_CSVEXPORT_CONSOLE_MESSAGES_H_
#define TAVIK2CSV_CSVEXPORT_CONSOLE_MESSAGES_H_

#include <cstdio>

#include "csvexport/command_line.h"
#include "csvexport/database_names.h"
#include "palmdb/palm_database_reader.h"

// "Tavik.csv ファイルを作成できません。": the CSV file cannot be created.
// Names the default file whatever path was given.
void printCannotCreate(std::FILE* console);

// "Tavik.csv ファイルに書き込めません。": writing the CSV file failed.
void printCannotWrite(std::FILE* console);

// "成功しました。" and CR LF.
void printSuccess(std::FILE* console);

// The message for `database` (a DatabaseIndex), which failed with `status`
// (not ok), naming it by its bare file name:
//   cannotOpen      "<file> を開けません。"
//   unreadable      "<file> を読み込めません。"
//   tooManyRecords  "<file> のレコードが多すぎます。"
//   textTooLong     "<file> に長すぎる文字列があります。"
void printDatabaseFailure(std::FILE* console, int database, DatabaseStatus status);

// The refusal of `commandLine` (its problem set): the argument it names,
// in double quotes, what is wrong in Japanese and English, and a pointer to
// --help. Like every failure message, it has no line end of its own.
void printArgumentProblem(std::FILE* console, const CommandLine& commandLine);

#endif  // TAVIK2CSV_CSVEXPORT_CONSOLE_MESSAGES_H_
