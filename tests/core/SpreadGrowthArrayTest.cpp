// The array of record pointers that grows into a larger block a few entries at each addition.

#include "core/SpreadGrowthArray.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Array = CSpreadGrowthArray<long>;

void ExpectSame(const Array& array, const std::vector<long>& expected, const char* when)
{
    ASSERT_EQ(array.size(), expected.size()) << when;
    ASSERT_TRUE(std::equal(array.begin(), array.end(), expected.begin())) << when;
}

// What one addition did to a large array: how many entries it copied into the larger block, and
// whether the entries were moved to another block in that one addition without a growth under way
// (the whole array at once).
struct Addition {
    size_t copied = 0;
    bool movedAtOnce = false;
};

Addition AddOne(Array& array, long value)
{
    const bool growing = array.IsGrowing();
    const size_t copiedBefore = array.Copied();
    const long* block = array.data();
    array.push_back(value);
    Addition addition;
    if (growing)
        addition.copied = array.IsGrowing() ? array.Copied() - copiedBefore : array.size() - copiedBefore;
    addition.movedAtOnce = array.data() != block && !growing;
    return addition;
}

// An array filled to a known count with room to spare, as a project's links are when it is opened and
// a list's rows when it is filled, then added to a page at a time: the first addition starts a growth
// without moving the entries, each addition copies a handful, the larger block takes over before the
// old one is full, and order and contents hold at every step; then the next growth goes the same way.
TEST(SpreadGrowthArray, AFillWithRoomToSpareGrowsAStepAtEachLaterAddition)
{
    constexpr size_t kFilled = 20000;
    Array array;
    std::vector<long> expected;
    array.reserve(kFilled + kFilled / 8);
    for (size_t i = 0; i < kFilled; ++i) {
        array.push_back(static_cast<long>(i));
        expected.push_back(static_cast<long>(i));
    }
    const long* filledBlock = array.data();
    const size_t filledCapacity = array.capacity();

    size_t growths = 0, mostCopied = 0;
    bool growing = array.IsGrowing();
    for (long value = 100000; expected.size() < 6 * kFilled; ++value) {
        const Addition addition = AddOne(array, value);
        expected.push_back(value);
        ASSERT_FALSE(addition.movedAtOnce) << "at " << expected.size();
        mostCopied = std::max(mostCopied, addition.copied);
        if (growing && !array.IsGrowing())
            ++growths;
        growing = array.IsGrowing();
        if (expected.size() == kFilled + 1) {
            // The first addition after the fill: the growth has started, the entries are where they were.
            EXPECT_TRUE(array.IsGrowing());
            EXPECT_EQ(array.data(), filledBlock);
        }
        if (expected.size() % 100 == 0)
            ExpectSame(array, expected, "a page added");
    }
    ExpectSame(array, expected, "at the end");
    EXPECT_GE(growths, 2u);
    EXPECT_GE(array.capacity(), 4 * filledCapacity);
    // The room left at the fill is an eighth of it: about nine entries an addition.
    EXPECT_LE(mostCopied, 12u);
}

// Entries set, removed and cut off while a growth copies them, before or after their place in the
// copy, and room asked for in the middle of one: the array always reads as a vector given the same
// changes, and no addition moves a large array at once.
TEST(SpreadGrowthArray, ChangesDuringAGrowthAgreeWithAVector)
{
    Array array;
    std::vector<long> expected;
    std::mt19937 random(11);
    for (int step = 0; step < 200000; ++step) {
        const unsigned kind = random() % 1000;
        if (expected.empty() || kind < 900) {
            const long value = static_cast<long>(random());
            const bool large = array.size() >= Array::kSpreadFrom;
            const Addition addition = AddOne(array, value);
            expected.push_back(value);
            if (large)
                ASSERT_FALSE(addition.movedAtOnce) << step;
        } else if (kind < 990) {
            const size_t at = random() % expected.size();
            const long value = static_cast<long>(random());
            array.Set(at, value);
            expected[at] = value;
        } else if (kind < 997) {
            const size_t at = random() % expected.size();
            array.erase(at);
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (kind < 999) {
            const size_t keep = expected.size() - random() % std::min<size_t>(expected.size(), 50);
            array.ShrinkTo(keep);
            expected.resize(keep);
        } else {
            array.reserve(array.size() + random() % 20000);
        }
        if (step % 997 == 0)
            ExpectSame(array, expected, "random changes");
    }
    ExpectSame(array, expected, "at the end");
}

TEST(SpreadGrowthArray, RoomAskedForMovesOnlyWhatIsCheapToMove)
{
    // Small: moved at once, it costs next to nothing.
    Array small;
    for (long i = 0; i < 100; ++i)
        small.push_back(i);
    small.reserve(50000);
    EXPECT_FALSE(small.IsGrowing());
    EXPECT_GE(small.capacity(), 50000u);
    EXPECT_EQ(small[99], 99);

    // Large with room (an import into an opened project): a growth to the room asked for starts, and
    // the entries stay where they are until it is done.
    Array opened;
    opened.reserve(11250);
    for (long i = 0; i < 10000; ++i)
        opened.push_back(i);
    const long* block = opened.data();
    opened.reserve(40000);
    EXPECT_TRUE(opened.IsGrowing());
    EXPECT_EQ(opened.GrowingTo(), 40000u);
    EXPECT_EQ(opened.data(), block);
    std::vector<long> expected(opened.begin(), opened.end());
    for (long i = 0; i < 30000; ++i) {
        ASSERT_FALSE(AddOne(opened, i).movedAtOnce) << i;
        expected.push_back(i);
    }
    ExpectSame(opened, expected, "after the import");
    EXPECT_GE(opened.capacity(), 40000u);

    // Emptied, it keeps its block and gives up a growth under way.
    opened.clear();
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(opened.IsGrowing());
    opened.push_back(7);
    EXPECT_EQ(opened[0], 7);
}

}  // namespace
