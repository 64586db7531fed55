/*
 * Checks a bounded record that keeps the latest entries and hands out, on a take, those added
 * since the previous take. The main test drives the record and a deque model side by side over
 * several capacities and take rhythms, and compares the two after each add. The other two tests
 * cover reading the record between takes, a capacity of zero, and adding after a clear.
 */
#include "engine/recent_record.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using engine::RecentRecord;

// The record against a plain model (the latest `capacity` entries, and how many of them were
// taken), over runs of adds and takes that fill it several times over.
TEST(RecentRecordTest, KeepsTheLatestEntriesAndTakesWhatCameSinceTheLastTake) {
    struct Run {
        size_t capacity;
        int adds;
        int takeEvery;  // 0: never
    };
    for (const Run run : {Run{3, 20, 0}, Run{3, 20, 2}, Run{3, 20, 5}, Run{4, 33, 3}, Run{1, 7, 1},
                          Run{5, 12, 7}, Run{8, 40, 9}}) {
        SCOPED_TRACE(testing::Message()
                     << "capacity " << run.capacity << ", take every " << run.takeEvery);
        RecentRecord<std::string> record(run.capacity);
        std::deque<std::string> kept;
        size_t taken = 0;
        for (int i = 0; i < run.adds; ++i) {
            record.Add("sound " + std::to_string(i));
            kept.push_back("sound " + std::to_string(i));
            if (kept.size() > run.capacity) {
                kept.pop_front();
                // An entry pushed out at the front either was taken, so the count of taken ones
                // shrinks with it, or was not, and then no later take returns it. With capacity 3
                // and a take every 5 adds, the take after add 5 gives only sounds 3, 4 and 5.
                if (taken > 0) --taken;
            }
            if (run.takeEvery > 0 && i % run.takeEvery == 0) {
                const std::vector<std::string> fresh(kept.begin() + static_cast<long>(taken),
                                                     kept.end());
                ASSERT_EQ(record.TakeNew(), fresh) << "take after add " << i;
                taken = kept.size();
            }
            ASSERT_EQ(record.all(), std::vector<std::string>(kept.begin(), kept.end()))
                << "after add " << i;
        }
        const std::vector<std::string> fresh(kept.begin() + static_cast<long>(taken), kept.end());
        EXPECT_EQ(record.TakeNew(), fresh);
        // Nothing was added since the take just above, so this one is empty although the record
        // still holds its entries.
        EXPECT_TRUE(record.TakeNew().empty());
    }
}

// Reading the whole record between adds and takes changes nothing of what a take returns.
TEST(RecentRecordTest, ATakeIsTheSameWhetherOrNotTheRecordWasReadInBetween) {
    RecentRecord<int> read(4), unread(4);
    for (int i = 0; i < 30; ++i) {
        read.Add(i);
        unread.Add(i);
        if (i % 3 == 0) (void)read.all();
        if (i % 5 == 0) {
            ASSERT_EQ(read.TakeNew(), unread.TakeNew()) << "after add " << i;
        }
    }
    EXPECT_EQ(read.all(), unread.all());
    EXPECT_EQ(read.all(), (std::vector<int>{26, 27, 28, 29}));
}

TEST(RecentRecordTest, ARecordWithoutCapacityKeepsNothingAndAClearedOneStartsAfresh) {
    RecentRecord<int> none(0);
    none.Add(1);
    EXPECT_TRUE(none.all().empty());
    EXPECT_TRUE(none.TakeNew().empty());

    RecentRecord<int> record(2);
    // Five adds into two places push entries out and leave the rest untaken, so the clear has to
    // forget both the contents and what was still due.
    for (int i = 0; i < 5; ++i)
        record.Add(i);
    record.Clear();
    record.Add(7);
    EXPECT_EQ(record.TakeNew(), std::vector<int>{7});
    EXPECT_EQ(record.all(), std::vector<int>{7});
}

}  // namespace
