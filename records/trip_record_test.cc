#include "records/trip_record.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/file_bytes.h"
#include "testing/record_builder.h"
#include "testing/scratch_folder.h"

namespace {

std::string viewed(const TextView& text) { return std::string(text.bytes, text.length); }

class TripRecordTest : public testing::Test {
 protected:
  // Writes a database of `trip` alone and opens it as `database`.
  void openTrip(const TripFields& trip, DatabaseFile* database) {
    const std::string path = folder_.file(kDatabaseFiles[kTrip]);
    ASSERT_TRUE(writeFileBytes(path, tripDatabase({trip})));
    ASSERT_TRUE(openDatabaseFile(path.c_str(), database));
  }

  static constexpr std::int32_t kOffset = 78 + 8 + 2;  // after one entry and the gap
  ScratchFolder folder_;
  DatabaseFile first_;
  DatabaseFile second_;
};

TEST_F(TripRecordTest, ViewsTheRecordAsTheCheckFoundIt) {
  TripFields trip;
  trip.skippedValue = 7;
  trip.meansKey = 2;
  trip.paymentKey = -3;
  trip.date = "2026/04/01";
  trip.departure = "\x93\x8C\x8B\x9E";  // 東京
  trip.arrival = "";
  trip.cost = 14720;
  trip.duration = 150;
  trip.remarks = "a\nb";
  trip.roundTrip = 1;
  trip.settled = 0;
  trip.categoryKey = 9;
  openTrip(trip, &first_);
  TripLayout layout;
  ASSERT_EQ(checkTripRecord(&first_, kOffset, &layout), DatabaseStatus::ok);
  TripRecord record;
  ASSERT_EQ(viewTripRecord(&first_, kOffset, layout, &record), DatabaseStatus::ok);
  EXPECT_EQ(record.meansKey, 2);
  EXPECT_EQ(record.paymentKey, -3);
  EXPECT_EQ(viewed(record.date), "2026/04/01");
  EXPECT_EQ(viewed(record.departure), "\x93\x8C\x8B\x9E");
  EXPECT_EQ(viewed(record.arrival), "");
  EXPECT_EQ(record.cost, 14720);
  EXPECT_EQ(record.duration, 150);
  EXPECT_EQ(viewed(record.remarks), "a\nb");
  EXPECT_EQ(record.roundTrip, 1);
  EXPECT_EQ(record.settled, 0);
  EXPECT_EQ(record.categoryKey, 9);
  closeDatabaseFile(&first_);
}

TEST_F(TripRecordTest, ARecordChangedSinceItsCheckIsRefused) {
  TripFields trip;
  trip.date = "2026/04/01";
  trip.remarks = "remarks";
  openTrip(trip, &first_);
  TripLayout layout;
  ASSERT_EQ(checkTripRecord(&first_, kOffset, &layout), DatabaseStatus::ok);
  closeDatabaseFile(&first_);

  // A text one byte longer or shorter no longer ends where it did.
  for (const char* date : {"2026/04/011", "2026/04/0"}) {
    TripFields changed = trip;
    changed.date = date;
    openTrip(changed, &second_);
    TripRecord record;
    EXPECT_EQ(viewTripRecord(&second_, kOffset, layout, &record), DatabaseStatus::unreadable)
        << date;
    closeDatabaseFile(&second_);
  }
  // The same layout, other bytes: a number, a text's bytes of the same
  // length, as another version written over this one in place.
  TripFields otherCost = trip;
  otherCost.cost = 1;
  TripFields otherDate = trip;
  otherDate.date = "2026/04/02";
  for (const TripFields& changed : {otherCost, otherDate}) {
    openTrip(changed, &second_);
    TripRecord record;
    EXPECT_EQ(viewTripRecord(&second_, kOffset, layout, &record), DatabaseStatus::unreadable);
    closeDatabaseFile(&second_);
  }
  // Cut short: its bytes are no longer all there.
  const std::string path = folder_.file(kDatabaseFiles[kTrip]);
  const std::string whole = tripDatabase({trip});
  ASSERT_TRUE(writeFileBytes(path, whole.substr(0, whole.size() - 1)));
  ASSERT_TRUE(openDatabaseFile(path.c_str(), &second_));
  TripRecord record;
  EXPECT_EQ(viewTripRecord(&second_, kOffset, layout, &record), DatabaseStatus::unreadable);
  closeDatabaseFile(&second_);
}

}  // namespace
