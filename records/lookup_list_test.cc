/*
 * Tests loading a reference list and looking keys up in it. Most tests build a database image in
 * memory, write it to a scratch folder, load it through the system's own file access and then ask
 * for names by key. One test skips files and compares the index with a plain walk over generated
 * keys; another swaps one access call to change the file in mid-load. A refused load must also
 * leave no names behind.
 */
#include "records/lookup_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/file_bytes.h"
#include "testing/palm_database_builder.h"
#include "testing/record_builder.h"
#include "testing/scratch_folder.h"

namespace {

// The list and database objects are shared by all loads of one test, so a second load starts from
// what the first one left. Several tests rely on this to see that a refusal clears the earlier
// names.
class LookupListTest : public testing::Test {
 protected:
  DatabaseStatus load(const std::string& bytes) {
    const std::string path = folder_.file(kDatabaseFiles[kMeans]);
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning a
    // status cannot do. After a failed write the load still runs.
    EXPECT_TRUE(writeFileBytes(path, bytes));
    return loadLookupList(systemDatabaseAccess(), path.c_str(), &database_, &list_);
  }

  DatabaseStatus loadRecords(const std::vector<std::string>& records) {
    return load(buildPalmDatabase("TavikWay", records));
  }

  std::string nameOf(std::int32_t key) {
    const int slot = lookupSlot(list_, key);
    return slot < 0 ? "<none>" : list_.names[slot];
  }

  ScratchFolder folder_;
  DatabaseFile database_;
  LookupList list_;
};

TEST_F(LookupListTest, FindsNamesByKey) {
  ASSERT_EQ(loadRecords({referenceRecord(3, "\x93\x64\x8E\xD4", 0xDEADBEEF),  // 電車
                         referenceRecord(-7, "bus"), referenceRecord(12, "")}),
            DatabaseStatus::ok);
  EXPECT_EQ(nameOf(3), "\x93\x64\x8E\xD4");
  EXPECT_EQ(nameOf(-7), "bus");
  EXPECT_EQ(nameOf(12), "");  // found, though empty
  EXPECT_EQ(nameOf(4), "<none>");
  EXPECT_EQ(nameOf(0), "<none>");
}

TEST_F(LookupListTest, EmptyDatabaseHasNoNames) {
  ASSERT_EQ(loadRecords({}), DatabaseStatus::ok);
  EXPECT_EQ(nameOf(1), "<none>");
  EXPECT_EQ(nameOf(0), "<none>");
}

TEST_F(LookupListTest, FirstOfTwoEqualKeysWins) {
  ASSERT_EQ(loadRecords({referenceRecord(5, "first"), referenceRecord(5, "second")}),
            DatabaseStatus::ok);
  EXPECT_EQ(nameOf(5), "first");
}

// The load succeeds and the keys stand as 1, 0, 2. Key 2 is stored but lies behind the end mark,
// and key 0 finds nothing even though its record carries a name.
TEST_F(LookupListTest, KeyZeroEndsTheListWhereItStands) {
  ASSERT_EQ(loadRecords({referenceRecord(1, "before"), referenceRecord(0, "zero"),
                         referenceRecord(2, "after")}),
            DatabaseStatus::ok);
  EXPECT_EQ(nameOf(1), "before");
  EXPECT_EQ(nameOf(0), "<none>");
  EXPECT_EQ(nameOf(2), "<none>");
}

TEST_F(LookupListTest, NamesAreCopiedByteForByte) {
  // Commas, line breaks and quotes have a meaning in CSV, and the last bytes are not ASCII.
  // Loading must neither escape nor convert them.
  const std::string name = "a,b\nc\r\n\"d\"\x81\x40\xFF";
  ASSERT_EQ(loadRecords({referenceRecord(1, name)}), DatabaseStatus::ok);
  EXPECT_EQ(nameOf(1), name);
}

TEST_F(LookupListTest, FollowsOffsetsNotFileOrder) {
  // Entries point at the records backwards, and two share one record.
  const std::string first = referenceRecord(1, "one");
  const std::string second = referenceRecord(2, "two");
  // The records follow the 78-byte header and three 8-byte entries directly, so the first starts
  // at 102. It takes 4 + 4 + 4 = 12 bytes, which puts the second at 114. The entries read 114,
  // 102, 102, hence keys 2, 1, 1 in slots 0 to 2.
  const std::uint32_t start = 78 + 3 * 8;
  const std::string bytes = palmHeader("TavikWay", 3) +
                            recordEntry(start + static_cast<std::uint32_t>(first.size())) +
                            recordEntry(start) + recordEntry(start) + first + second;
  ASSERT_EQ(load(bytes), DatabaseStatus::ok);
  EXPECT_EQ(list_.keys[0], 2);
  EXPECT_EQ(list_.keys[1], 1);
  EXPECT_EQ(list_.keys[2], 1);
  EXPECT_EQ(nameOf(2), "two");
}

TEST_F(LookupListTest, HoldsAtMost99RecordsOf99ByteNames) {
  std::vector<std::string> records;
  // With its zero byte, a 99-byte name fills the 100 bytes of a slot exactly.
  for (int key = 1; key <= 99; ++key) records.push_back(referenceRecord(key, std::string(99, 'n')));
  ASSERT_EQ(loadRecords(records), DatabaseStatus::ok);
  EXPECT_EQ(nameOf(99), std::string(99, 'n'));
  EXPECT_EQ(nameOf(100), "<none>");

  // A 100th record would take the slot kept for the end mark. Key 1 was found after the load
  // before, so missing it now shows that the refusal emptied the list.
  records.push_back(referenceRecord(100, "one too many"));
  EXPECT_EQ(loadRecords(records), DatabaseStatus::tooManyRecords);
  EXPECT_EQ(nameOf(1), "<none>");
}

TEST(LookupSlotTest, AgreesWithAWalkOverTheSlots) {
  // Keys that repeat, crowd into few buckets or end the list early, each
  // looked up against the plain rule: the first slot holding the key, unless
  // a key 0 comes first.
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    LookupList list;
    std::uint32_t state = seed;
    // Unsigned arithmetic wraps, so a seed gives the same keys on each run and the seed in a
    // failure message is enough to repeat it.
    auto next = [&state] { return state = state * 1103515245u + 12345u; };
    // 0 to 99 keys, which leaves room for the end mark even in the fullest list.
    const int filled = static_cast<int>(next() % kLookupSlots);
    for (int slot = 0; slot < filled; ++slot) {
      // The low bits of such a generator repeat after short cycles, so the upper 16 are used.
      const std::uint32_t choice = next() >> 16;
      std::int32_t key = static_cast<std::int32_t>(choice % 64);
      if (choice % 7 == 0) key = -key;
      // Only the low byte of the choice survives, moved to the top: 11 becomes 0x0B000000. A
      // choice of 2816 has a zero low byte and becomes key 0.
      if (choice % 11 == 0) key = static_cast<std::int32_t>(choice << 24);  // same low bits
      if (seed % 3 != 0 && key == 0) key = 1;                               // some lists hold a 0
      list.keys[slot] = key;
    }
    list.keys[filled] = 0;
    indexLookupList(&list);

    auto walk = [&list](std::int32_t key) {
      for (int slot = 0; slot < kLookupSlots && list.keys[slot] != 0; ++slot) {
        if (list.keys[slot] == key) return slot;
      }
      return -1;
    };
    // Includes the end mark itself, and slots behind an early 0, whose keys must be missed unless
    // they also stand before it.
    for (int slot = 0; slot <= filled; ++slot) {
      // Neighbours by wrapping arithmetic: every key has them.
      const std::uint32_t bits = static_cast<std::uint32_t>(list.keys[slot]);
      // Signed arithmetic would overflow at the extremes. Here 0x7FFFFFFF is followed by
      // 0x80000000, which is its own negative.
      for (std::int32_t key : {list.keys[slot], static_cast<std::int32_t>(bits + 1),
                               static_cast<std::int32_t>(0u - bits)}) {
        EXPECT_EQ(lookupSlot(list, key), walk(key)) << "seed " << seed << ", key " << key;
      }
    }
  }
}

TEST_F(LookupListTest, RefusesDamagedDatabases) {
  const std::string good = referenceRecord(1, "name");
  const std::string header = palmHeader("TavikWay", 1);
  struct Case {
    const char* what;
    std::string bytes;
    DatabaseStatus status;
  };
  // Header and one entry end at byte 86, so offset 86 in a file of that size points at no bytes.
  // Six bytes of a record hold the unused number and half of the key.
  const Case cases[] = {
      {"100-byte name", buildPalmDatabase("TavikWay", {referenceRecord(1, std::string(100, 'n'))}),
       DatabaseStatus::textTooLong},
      {"name cut off", buildPalmDatabase("TavikWay", {good.substr(0, good.size() - 1)}),
       DatabaseStatus::unreadable},
      {"key cut off", buildPalmDatabase("TavikWay", {good.substr(0, 6)}),
       DatabaseStatus::unreadable},
      {"offset at the end", header + recordEntry(86), DatabaseStatus::unreadable},
      {"negative offset", header + recordEntry(0x80000000) + good, DatabaseStatus::unreadable},
      {"entry cut off", header + recordEntry(86).substr(0, 7), DatabaseStatus::unreadable},
      {"header cut off", header.substr(0, 40), DatabaseStatus::unreadable},
      // A good record first does not save a bad one after it.
      {"second record bad",
       buildPalmDatabase("TavikWay", {good, referenceRecord(2, std::string(150, 'n'))}),
       DatabaseStatus::textTooLong},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(load(c.bytes), c.status) << c.what;
    // The good record has key 1, so even a record read before the failure must not stay findable.
    EXPECT_EQ(nameOf(1), "<none>") << c.what;
  }
}

TEST_F(LookupListTest, MissingFileOrFolderCannotBeOpened) {
  EXPECT_EQ(loadLookupList(systemDatabaseAccess(), folder_.file(kDatabaseFiles[kPayment]).c_str(),
                           &database_, &list_),
            DatabaseStatus::cannotOpen);
  EXPECT_EQ(loadLookupList(systemDatabaseAccess(), folder_.path().c_str(), &database_, &list_),
            DatabaseStatus::cannotOpen);
  EXPECT_EQ(nameOf(1), "<none>");
}

// The access calls given to the load: the system's, with the file cut
// short and written again at the check after the last read, as an editor
// saves it.
struct RewriteBeforeCheck {
  std::string path;
  std::string bytes;
};

bool rewriteThenCheck(void* context, const DatabaseFile* database) {
  const auto* rewrite = static_cast<const RewriteBeforeCheck*>(context);
  // Emptying the file and writing the same bytes back leaves its contents as they were, so
  // comparing contents alone would not show the change.
  std::filesystem::resize_file(rewrite->path, 0);
  if (!writeFileBytes(rewrite->path, rewrite->bytes)) return false;
  return systemDatabaseAccess().unchanged(nullptr, database);
}

TEST_F(LookupListTest, AListRewrittenWhileItIsReadIsRefusedAndLeftEmpty) {
  const std::string bytes = referenceDatabase(kMeans, {{1, "train"}});
  RewriteBeforeCheck rewrite = {folder_.file(kDatabaseFiles[kMeans]), bytes};
  ASSERT_TRUE(writeFileBytes(rewrite.path, bytes));
  // Only the third call is replaced. The context points at the local rewrite, which must outlive
  // the load.
  const DatabaseAccess access = {&rewrite, systemDatabaseAccess().open, rewriteThenCheck,
                                 systemDatabaseAccess().stillAt};
  EXPECT_EQ(loadLookupList(access, rewrite.path.c_str(), &database_, &list_),
            DatabaseStatus::unreadable);
  EXPECT_EQ(nameOf(1), "<none>");
  // The same bytes, left alone, load.
  EXPECT_EQ(load(bytes), DatabaseStatus::ok);
  EXPECT_EQ(nameOf(1), "train");
}

}  // namespace
