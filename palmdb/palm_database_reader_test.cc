#include "palmdb/palm_database_reader.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "testing/file_bytes.h"
#include "testing/palm_database_builder.h"
#include "testing/scratch_folder.h"

namespace {

class PalmDatabaseReaderTest : public testing::Test {
 protected:
  ~PalmDatabaseReaderTest() override { closeDatabaseFile(&database_); }

  // Writes `bytes` as a database file and opens it.
  DatabaseFile* open(const std::string& bytes) {
    closeDatabaseFile(&database_);
    const std::string path = folder_.file("test.PDB");
    EXPECT_TRUE(writeFileBytes(path, bytes));
    EXPECT_TRUE(openDatabaseFile(path.c_str(), &database_));
    return &database_;
  }

  ScratchFolder folder_;
  DatabaseFile database_ = {};
  RecordOffsetList list_;
};

TEST(ReadBigEndian32Test, DecodesMostSignificantByteFirstAsSigned) {
  struct Case {
    unsigned char bytes[4];
    std::int32_t value;
  };
  const Case cases[] = {
      {{0x00, 0x00, 0x01, 0x00}, 256},       {{0x12, 0x34, 0x56, 0x78}, 0x12345678},
      {{0x7F, 0xFF, 0xFF, 0xFF}, INT32_MAX}, {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
      {{0x80, 0x00, 0x00, 0x00}, INT32_MIN}, {{0xFF, 0xFF, 0xFC, 0x18}, -1000},
  };
  for (const Case& c : cases) EXPECT_EQ(readBigEndian32(c.bytes), c.value);
}

TEST_F(PalmDatabaseReaderTest, EmptyRecordListNeedsOnlyTheFirst78Bytes) {
  const std::string header = palmHeader("TavikDB", 0);
  ASSERT_EQ(header.size(), 78u);
  EXPECT_EQ(readRecordOffsets(open(header), 1000, &list_), DatabaseStatus::ok);
  EXPECT_EQ(list_.count, 0);
}

TEST_F(PalmDatabaseReaderTest, CountIsUnsigned16BitMostSignificantFirst) {
  std::string bytes = palmHeader("TavikDB", 0x0102);
  for (std::uint32_t i = 0; i < 0x0102; ++i) bytes += recordEntry(1000 + i);
  ASSERT_EQ(readRecordOffsets(open(bytes), 1000, &list_), DatabaseStatus::ok);
  ASSERT_EQ(list_.count, 258);
  EXPECT_EQ(list_.offsets[0], 1000);
  EXPECT_EQ(list_.offsets[257], 1257);
}

TEST_F(PalmDatabaseReaderTest, KeepsEveryOffsetInFileOrderWhateverTheAttributes) {
  // Deleted, dirty, busy and secret bits; unsorted and shared offsets; a
  // second record list announced by the next-record-list ID.
  const std::string bytes = palmHeader("TavikDB", 5, 0x00001234) + recordEntry(300, 0x80) +
                            recordEntry(100, 0x40) + recordEntry(200, 0x20) +
                            recordEntry(100, 0x10) + recordEntry(0xFFFFFFFF, 0x0F);
  ASSERT_EQ(readRecordOffsets(open(bytes), 1000, &list_), DatabaseStatus::ok);
  ASSERT_EQ(list_.count, 5);
  const std::int32_t expected[] = {300, 100, 200, 100, -1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list_.offsets[i], expected[i]) << i;
}

TEST_F(PalmDatabaseReaderTest, RefusesARecordListThatIsCutShort) {
  const std::string whole = palmHeader("TavikDB", 2) + recordEntry(100) + recordEntry(200);
  for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{76}, std::size_t{77},
                             std::size_t{78}, std::size_t{85}, whole.size() - 1}) {
    list_.count = 99;
    EXPECT_EQ(readRecordOffsets(open(whole.substr(0, length)), 1000, &list_),
              DatabaseStatus::unreadable)
        << length;
    EXPECT_EQ(list_.count, 0) << length;
  }
}

TEST_F(PalmDatabaseReaderTest, RefusesMoreRecordsThanTheCallerHasRoomFor) {
  // The count alone decides, before the entries are looked for.
  EXPECT_EQ(readRecordOffsets(open(palmHeader("TavikDB", 1001)), 1000, &list_),
            DatabaseStatus::tooManyRecords);
  EXPECT_EQ(readRecordOffsets(open(palmHeader("TavikDB", 0xFFFF)), 1000, &list_),
            DatabaseStatus::tooManyRecords);
  EXPECT_EQ(readRecordOffsets(open(palmHeader("TavikCat", 100)), 99, &list_),
            DatabaseStatus::tooManyRecords);

  std::string full = palmHeader("TavikDB", 1000);
  for (int i = 0; i < 1000; ++i) full += recordEntry(static_cast<std::uint32_t>(i));
  ASSERT_EQ(readRecordOffsets(open(full), 1000, &list_), DatabaseStatus::ok);
  EXPECT_EQ(list_.count, 1000);
  EXPECT_EQ(list_.offsets[999], 999);
}

TEST_F(PalmDatabaseReaderTest, LoadRecordRefusesOffsetsOutsideTheFile) {
  DatabaseFile* database = open(std::string(99, 'x') + 'y');
  RecordReader reader;
  EXPECT_EQ(loadRecord(database, -1, 16, &reader), DatabaseStatus::unreadable);
  EXPECT_EQ(loadRecord(database, INT32_MIN, 16, &reader), DatabaseStatus::unreadable);
  EXPECT_EQ(loadRecord(database, 100, 16, &reader), DatabaseStatus::unreadable);
  EXPECT_EQ(loadRecord(database, INT32_MAX, 16, &reader), DatabaseStatus::unreadable);

  // The last byte is inside; the record then holds just what is left.
  ASSERT_EQ(loadRecord(database, 99, 16, &reader), DatabaseStatus::ok);
  EXPECT_EQ(reader.size, 1u);
  EXPECT_EQ(reader.bytes[0], 'y');
  ASSERT_EQ(loadRecord(database, 0, 16, &reader), DatabaseStatus::ok);
  EXPECT_EQ(reader.size, 16u);
}

std::string viewed(const TextView& text) { return std::string(text.bytes, text.length); }

// A reader over `bytes` as though they were the rest of the file.
RecordReader readerOver(const std::string& bytes) {
  return {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
}

TEST(RecordFieldTest, ReadsNumbersAndTextsOneAfterTheOther) {
  const std::string bytes = bigEndian32(7) + zeroTerminated("") +
                            zeroTerminated("\x93\x8C\x8B\x9E") + bigEndian32(0xFFFFFFFF);
  RecordReader reader = readerOver(bytes);
  std::int32_t number = 0;
  TextView text;
  ASSERT_EQ(readNumber(&reader, &number), DatabaseStatus::ok);
  EXPECT_EQ(number, 7);
  ASSERT_EQ(readText(&reader, 100, &text), DatabaseStatus::ok);
  EXPECT_EQ(viewed(text), "");
  EXPECT_EQ(reader.position, 5u);  // the empty text is its zero byte
  ASSERT_EQ(readText(&reader, 100, &text), DatabaseStatus::ok);
  EXPECT_EQ(viewed(text), "\x93\x8C\x8B\x9E");
  EXPECT_EQ(text.bytes, bytes.data() + 5);  // not copied
  ASSERT_EQ(readNumber(&reader, &number), DatabaseStatus::ok);
  EXPECT_EQ(number, -1);
  EXPECT_EQ(reader.position, bytes.size());
}

TEST(RecordFieldTest, TextMustEndWithinItsCapacity) {
  TextView text;
  const std::string longest = std::string(11, '9') + '\0';
  RecordReader reader = readerOver(longest);
  EXPECT_EQ(readText(&reader, 12, &text), DatabaseStatus::ok);
  EXPECT_EQ(viewed(text), std::string(11, '9'));

  const std::string tooLong = std::string(12, '9') + '\0';
  reader = readerOver(tooLong);
  EXPECT_EQ(readText(&reader, 12, &text), DatabaseStatus::textTooLong);
  EXPECT_EQ(viewed(text), "");
}

TEST(RecordFieldTest, RefusesFieldsCutOffByTheEndOfTheFile) {
  TextView text;
  std::int32_t number = 5;
  for (std::size_t length = 0; length < 4; ++length) {
    const std::string bytes(length, '\x01');
    RecordReader reader = readerOver(bytes);
    EXPECT_EQ(readNumber(&reader, &number), DatabaseStatus::unreadable) << length;
    EXPECT_EQ(number, 0);
  }
  const std::string unterminated = "abc";
  RecordReader reader = readerOver(unterminated);
  EXPECT_EQ(readText(&reader, 100, &text), DatabaseStatus::unreadable);
  const std::string nothing;
  reader = readerOver(nothing);
  EXPECT_EQ(readText(&reader, 100, &text), DatabaseStatus::unreadable);
}

TEST(DatabaseFileTest, OnlyRegularFilesOpen) {
  ScratchFolder folder;
  DatabaseFile database;
  EXPECT_FALSE(openDatabaseFile(folder.file("missing.PDB").c_str(), &database));
  EXPECT_FALSE(openDatabaseFile(folder.path().c_str(), &database));
  EXPECT_EQ(database.file, nullptr);
}

TEST(DatabaseFileTest, ViewsAnyRangeInsideTheFileAndNothingPastIt) {
  // Three windows and a bit, each byte telling its own offset.
  std::string bytes;
  for (std::size_t i = 0; i < 3 * kDatabaseWindowSize + 10; ++i) {
    bytes += static_cast<char>(i % 251);
  }
  ScratchFolder folder;
  const std::string path = folder.file("x.PDB");
  ASSERT_TRUE(writeFileBytes(path, bytes));
  DatabaseFile database;
  ASSERT_TRUE(openDatabaseFile(path.c_str(), &database));
  EXPECT_EQ(database.size, bytes.size());

  // Forwards, backwards, across a window's end, and up to the last byte.
  const std::uint64_t offsets[] = {
      0, 5, kDatabaseWindowSize - 3, kDatabaseWindowSize, 2, 3 * kDatabaseWindowSize + 2, 7};
  for (std::uint64_t offset : offsets) {
    const unsigned char* view = viewDatabaseBytes(&database, offset, 8);
    ASSERT_NE(view, nullptr) << offset;
    for (std::uint64_t i = 0; i < 8; ++i) EXPECT_EQ(view[i], (offset + i) % 251) << offset + i;
  }
  // Records one after the other, as a whole database is read: each window
  // after the first begins with the tail of the one before.
  for (std::uint64_t offset = 0; offset + 3000 <= bytes.size(); offset += 2999) {
    const unsigned char* view = viewDatabaseBytes(&database, offset, 3000);
    ASSERT_NE(view, nullptr) << offset;
    for (std::uint64_t i = 0; i < 3000; ++i) ASSERT_EQ(view[i], (offset + i) % 251) << offset + i;
  }
  EXPECT_NE(viewDatabaseBytes(&database, bytes.size(), 0), nullptr);
  EXPECT_EQ(viewDatabaseBytes(&database, bytes.size() - 7, 8), nullptr);
  EXPECT_EQ(viewDatabaseBytes(&database, bytes.size() + 1, 0), nullptr);
  EXPECT_EQ(viewDatabaseBytes(&database, UINT64_MAX, 2), nullptr);
  EXPECT_EQ(viewDatabaseBytes(&database, 0, kDatabaseWindowSize + 1), nullptr);
  closeDatabaseFile(&database);
}

}  // namespace
