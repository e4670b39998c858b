// Reading Palm OS databases (PDB files), as far as this program needs them.
//
// Container layout (offsets in bytes from the start of the file; every
// number is stored most significant byte first):
//
//   0   76  database header and the next-record-list ID: never looked at
//   76   2  record count, unsigned
//   78  8n  one entry per record: 4 bytes offset of the record's data,
//           1 byte attributes, 3 bytes unique ID (only the offset is used)
//
// Whatever follows the record list is reached only through the offsets.
// A record's length is never stored: its fields are read one after the
// other from its offset. Two field encodings make up every record:
//
//   number  4 bytes, big-endian, taken as a signed 32-bit integer
//   text    bytes up to and including the first zero byte (Shift_JIS, never
//           converted)
//
// Damaged files are refused, never guessed at: a file that ends early, a
// record list longer than its reader's capacity, and a text that does not
// fit its destination each give a status of their own.

#ifndef TAVIK2CSV_PALMDB_PALM_DATABASE_READER_H_
#define TAVIK2CSV_PALMDB_PALM_DATABASE_READER_H_

#include <cstddef>
#include <cstdint>

#include "palmdb/database_file.h"

enum class DatabaseStatus {
  ok,
  cannotOpen,      // missing, unreadable by permission, or not a regular file
  unreadable,      // cut short, an offset outside the file, or a failed read
  tooManyRecords,  // more records than the reader has room for
  textTooLong,     // a text without its zero byte within its capacity
};

constexpr int kRecordOffsetCapacity = 1000;
constexpr std::size_t kRecordListStart = 78;
constexpr std::size_t kRecordEntrySize = 8;

struct RecordOffsetList {
  int count;
  std::int32_t offsets[kRecordOffsetCapacity];
};

// Fills `list` with the record count and the offsets, in record-list
// order, whatever the entries' attribute bits say. Refuses a count above
// `maxCount` (at most kRecordOffsetCapacity) with tooManyRecords, and a
// file that ends before its record list does with unreadable; on either,
// `list->count` is 0.
DatabaseStatus readRecordOffsets(DatabaseFile* database, int maxCount, RecordOffsetList* list);

// The signed value of four bytes stored most significant first.
std::int32_t readBigEndian32(const unsigned char bytes[4]);

// One record's bytes, held in memory, and how far they have been read.
// `size` ends where the file ends or where the longest record the caller
// can accept would end, whichever comes first. The bytes stay valid until
// the file is read again.
struct RecordReader {
  const unsigned char* bytes;
  std::size_t size;
  std::size_t position;
};

// Points `reader` at the bytes of the record at `offset`: `capacity` of
// them (the longest record the caller accepts, at most
// kDatabaseWindowSize), or fewer where the file ends first. Refuses a
// negative offset, one at or beyond the end of the file, and a failed
// read, with unreadable.
DatabaseStatus loadRecord(DatabaseFile* database, std::int32_t offset, std::size_t capacity,
                          RecordReader* reader);

// Reads one number. Refuses a record that ends within it (unreadable).
DatabaseStatus readNumber(RecordReader* reader, std::int32_t* value);

// A text inside a record, without its zero byte, which follows it; valid
// as long as the record's bytes are.
struct TextView {
  const char* bytes;
  std::size_t length;
};

// Reads one text and moves past its zero byte. Refuses a text whose zero
// byte is not among its first `capacity` bytes (textTooLong), so at most
// `capacity` - 1 bytes long, and one cut off by the end of the file
// (unreadable); `text` is then empty.
DatabaseStatus readText(RecordReader* reader, std::size_t capacity, TextView* text);

#endif  // TAVIK2CSV_PALMDB_PALM_DATABASE_READER_H_
