#include "core/RecordRowMap.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace {

// Random additions, changes and removals over a pool of records, checked against a standard map after
// every step: the table grows through many sizes and its runs wrap around its end.
TEST(RecordRowMap, AgreesWithAStandardMapThroughGrowthAndRemoval)
{
    std::vector<long> pool(5000);
    std::unordered_map<const void*, long> expected;
    CRecordRowMap map;
    std::mt19937 random(42);
    for (int step = 0; step < 60000; ++step) {
        const void* record = &pool[random() % pool.size()];
        const long row = static_cast<long>(random() % 100000);
        switch (random() % 4) {
        case 0:
            EXPECT_EQ(map.Insert(record, row), expected.emplace(record, row).second);
            break;
        case 1:
            map.Set(record, row);
            expected[record] = row;
            break;
        case 2:
            EXPECT_EQ(map.Erase(record), expected.erase(record) == 1);
            break;
        default: {
            const auto it = expected.find(record);
            ASSERT_EQ(map.Find(record), it == expected.end() ? -1 : it->second) << step;
        }
        }
        ASSERT_EQ(map.Size(), expected.size()) << step;
    }
    for (const long& slot : pool) {
        const auto it = expected.find(&slot);
        ASSERT_EQ(map.Find(&slot), it == expected.end() ? -1 : it->second);
    }
}

// A growth moves the old table's slots a few at each later addition: records added, given new rows and
// removed while their slots are still in the old table, or after they were moved, all keep their rows
// through several growths of a large table (and a room asked for in the middle of one).
TEST(RecordRowMap, EveryRecordKeepsItsRowWhileAGrowthMovesItsSlotsInSteps)
{
    std::vector<long> pool(120000);
    std::unordered_map<const void*, long> expected;
    CRecordRowMap map;
    std::mt19937 random(7);
    auto checkAll = [&](size_t upTo, size_t step) {
        for (size_t i = 0; i < upTo; ++i) {
            const auto it = expected.find(&pool[i]);
            ASSERT_EQ(map.Find(&pool[i]), it == expected.end() ? -1 : it->second) << "step " << step << " record " << i;
        }
    };
    for (size_t i = 0; i < pool.size(); ++i) {
        ASSERT_TRUE(map.Insert(&pool[i], static_cast<long>(i)));
        expected[&pool[i]] = static_cast<long>(i);
        const void* earlier = &pool[random() % (i + 1)];
        switch (i % 4) {
        case 1: {
            const long row = static_cast<long>(random() % 1000000);
            map.Set(earlier, row);
            expected[earlier] = row;
            break;
        }
        case 2:
            EXPECT_EQ(map.Erase(earlier), expected.erase(earlier) == 1);
            break;
        case 3:
            EXPECT_EQ(map.Insert(earlier, -2), expected.emplace(earlier, -2).second);
            break;
        default:
            break;
        }
        if (i == 70000)
            map.Reserve(90000);
        ASSERT_EQ(map.Size(), expected.size());
        if (i % 2999 == 0 || i + 1 == pool.size())
            checkAll(i + 1, i);
    }
    // Removing every record leaves an empty map that grows again from nothing.
    for (size_t i = 0; i < pool.size(); ++i)
        EXPECT_EQ(map.Erase(&pool[i]), expected.erase(&pool[i]) == 1);
    EXPECT_EQ(map.Size(), 0u);
    EXPECT_EQ(map.Find(&pool[5]), -1);
    EXPECT_TRUE(map.Insert(&pool[5], 9));
    EXPECT_EQ(map.Find(&pool[5]), 9);
}

// A list filled with room reserved for its rows, at counts that fill its table to different shares,
// then added to: every record keeps its row through the growth that the additions start.
TEST(RecordRowMap, RowsAddedAfterAReservedFillKeepTheirRowsAtAnyFill)
{
    for (const size_t count : {size_t(45000), size_t(47000), size_t(48500), size_t(49100)}) {
        std::vector<long> pool(count + count / 4);
        CRecordRowMap map;
        map.Reserve(count);
        for (size_t i = 0; i < pool.size(); ++i) {
            ASSERT_TRUE(map.Insert(&pool[i], static_cast<long>(i))) << count << " " << i;
            if (i + 1 == count || i + 1 == pool.size())
                for (size_t j = 0; j <= i; ++j)
                    ASSERT_EQ(map.Find(&pool[j]), static_cast<long>(j)) << count << " after " << i + 1;
        }
        EXPECT_EQ(map.Size(), pool.size());
    }
}

TEST(RecordRowMap, NullIsNoRecordAndClearForgetsAll)
{
    CRecordRowMap map;
    EXPECT_EQ(map.Find(nullptr), -1);
    EXPECT_FALSE(map.Insert(nullptr, 1));
    map.Set(nullptr, 2);
    EXPECT_FALSE(map.Erase(nullptr));
    EXPECT_EQ(map.Size(), 0u);

    std::vector<int> records(1000);
    map.Reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        ASSERT_TRUE(map.Insert(&records[i], static_cast<long>(i)));
    map.Reserve(10);  // never shrinks
    EXPECT_EQ(map.Find(&records[999]), 999);
    map.Clear();
    EXPECT_EQ(map.Size(), 0u);
    EXPECT_EQ(map.Find(&records[0]), -1);
    EXPECT_TRUE(map.Insert(&records[0], 5));
    EXPECT_EQ(map.Find(&records[0]), 5);
}

}  // namespace
