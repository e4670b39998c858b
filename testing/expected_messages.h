// The messages a run prints, as the tests expect them, put together from
// the message table's texts (messages/message_texts.h: the bytes the
// program writes) and the databases' names. The whole messages of the
// table, such as kSuccess, kCannotCreate, kCannotWrite and their workbook
// forms, are used as they stand.

#ifndef TAVIK2CSV_TESTING_EXPECTED_MESSAGES_H_
#define TAVIK2CSV_TESTING_EXPECTED_MESSAGES_H_

#include <string>

#include "messages/message_texts.h"
#include "records/database_names.h"

// A database refused: its file's name, then the table's suffix.
std::string cannotOpen(DatabaseIndex database);
std::string unreadable(DatabaseIndex database);
std::string tooManyRecords(DatabaseIndex database);
std::string textTooLong(DatabaseIndex database);

// The refusal of a command line's `argument`, given in the bytes the
// program shows it in: the argument in double quotes, then `problem` (a
// text of the table that begins with the closing quote), then where the
// usage is.
std::string refusal(const std::string& argument, const std::string& problem);

// An unknown option, where the program takes `meant` to be meant.
std::string unknownOptionRefusal(const std::string& argument, const std::string& meant);

// An option typed in full-width characters, `meant` in half-width ones.
std::string fullWidthRefusal(const std::string& argument, const std::string& meant);

// Two or more subfolders that hold databases: the first two, in double
// quotes as the program shows them, " など" when there are `more`.
std::string severalSubfolders(const std::string& first, const std::string& second, bool more);

#endif  // TAVIK2CSV_TESTING_EXPECTED_MESSAGES_H_
