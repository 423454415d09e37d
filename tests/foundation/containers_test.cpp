/*
 * Checks the container classes, whose elements are numbered from 1, against literal results and
 * against standard containers that receive the same operations. The random tests use fixed seeds,
 * so a failure repeats. Several tests pin an iteration order, a slot number or the order of ties,
 * so a change of hashing, probing or partitioning shows up here even when lookups still work.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>

#include "foundation/containers/array.h"
#include "foundation/containers/bag_hash_table.h"
#include "foundation/containers/bit_array.h"
#include "foundation/containers/closed_hash_table.h"
#include "foundation/containers/index_bit_set.h"
#include "foundation/containers/index_map.h"
#include "foundation/containers/index_sort.h"
#include "foundation/containers/symbol_table.h"
#include "foundation/containers/table.h"
#include "tests/support/captured_output.h"

namespace kelmor {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// The argument refers into the array's own storage, so growth must not release that storage before
// the element is copied. A string of 100 characters makes a stale reference likely to show.
TEST(Array, AppendsItsOwnElementAcrossReallocation) {
  const std::string text(100, 'x');
  Array<std::string> array{text};
  for (int i = 2; i <= 40; ++i) EXPECT_EQ(array.Append(array[1]), i);
  EXPECT_THAT(array, testing::Each(text));
}

// Deleting number 2 moves the 4 into its place. Growing back to four elements must overwrite
// whatever the deleted places still hold.
TEST(Array, DeletesByMovingTheLastElementInAndRegrowsWithZeros) {
  Array<int> array{1, 2, 3, 4};
  array.DeleteElement(2);
  EXPECT_THAT(array, ElementsAre(1, 4, 3));
  array.DeleteElement(3);
  array.SetSize(4);
  EXPECT_THAT(array, ElementsAre(1, 4, 0, 0));
}

TEST(Array, ReportsABadNumberAndKeepsItOutOfTheStorage) {
  for (const int bad : {0, 3, -1000000}) {
    const CapturedOutput output;
    Array<int> array{7, 8};
    // The write goes to a spare element. The next access with the same bad number must read 0
    // again, not the 5.
    array.Get(bad) = 5;
    EXPECT_EQ(output.Text(), "Array out of Range");
    EXPECT_EQ(array.Get(bad), 0);
    EXPECT_THAT(array, ElementsAre(7, 8));
  }
}

TEST(Table, RowsOutgrowTheirCountsWithoutDisturbingEachOther) {
  // The counts are just starting capacities: each row receives about 1250 values, so all of them
  // must grow, including the one that starts with none.
  Table<int> table(Array<int>{3, 0, 2, 40});
  std::map<int, std::vector<int>> expected;
  std::mt19937 random(1);
  for (int value = 0; value < 5000; ++value) {
    const int row = 1 + random() % 4;
    table.Add(row, value);
    expected[row].push_back(value);
  }
  const CapturedOutput output;
  table.Add(5, 1);
  EXPECT_EQ(output.Text(), "BASE_TABLE::Inc: Out of range");
  for (const auto& [row, values] : expected) {
    EXPECT_THAT(values, ElementsAreArray(table[row].begin(), table[row].end()));
  }
}

TEST(BitArray, ExtendsWithClearBits) {
  // Bits 0 to size are valid, so size 63 fills 64 bits exactly and size 64 needs one more.
  // Inverting may set unused bits beyond the end, which Extend has to clear.
  for (const int size : {5, 63, 64}) {
    BitArray bits(size);
    bits.Invert();
    bits.Clear(3);
    bits.Extend(200);
    for (int i = 0; i <= 200; ++i) EXPECT_EQ(bits.Test(i), i <= size && i != 3) << i;
  }
}

TEST(IndexBitSet, ListsEachMemberOnceInOrderOfAddition) {
  IndexBitSet set(10);
  for (const int i : {7, 2, 7, 10}) set.Add(i);
  // Raising the limit must keep the members: the second 2 is still recognised as present, while
  // 1000 becomes acceptable.
  set.SetMaxIndex(1000);
  for (const int i : {2, 1000}) set.Add(i);
  EXPECT_EQ(std::vector(set.begin(), set.end()), (std::vector{7, 2, 10, 1000}));
  set.Clear();
  EXPECT_FALSE(set.IsIn(7));
}

TEST(SymbolTable, ReplacesInPlaceAndSurvivesAbsentNames) {
  const CapturedOutput output;
  SymbolTable<int> table;
  EXPECT_EQ(table.Get("none"), 0);
  table.Set("b", 1);
  table.Set("a", 2);
  // Setting b again keeps it at position 1, so a stays at 2. The absent name then yields 3, the
  // value of b, where the empty table yielded 0.
  table.Set("b", 3);
  EXPECT_EQ(table.Index("a"), 2);
  EXPECT_EQ(table.Index("A"), 0);
  EXPECT_EQ(table.Get("b"), 3);
  EXPECT_EQ(table.Get("none"), 3);
}

// The result lists positions, not values: in (3, 1, 2) the smallest is at 2, the next at 3. Equal
// keys do not keep their order: 1 2 3 4 becomes 4 3 2 1 and then 3 4 1 2.
TEST(IndexSort, SortsAndKeepsItsOrderOfTies) {
  EXPECT_THAT(IndexSort({}), IsEmpty());
  EXPECT_THAT(IndexSort({3, 1, 2}), ElementsAre(2, 3, 1));
  // Traced by hand: the first partition reverses four equal keys, the next two swap each half.
  EXPECT_THAT(IndexSort({1, 1, 1, 1}), ElementsAre(3, 4, 1, 2));

  std::mt19937 random(2);
  Array<double> values(3000);
  for (double& value : values) value = random() % 500;
  Array<double> selected;
  // With 500 possible values for 3000 places ties are plentiful, so the values are compared and
  // not the positions.
  for (const int i : IndexSort(values)) selected.Append(values[i]);
  std::sort(values.begin(), values.end());
  EXPECT_EQ(selected, values);
}

TEST(IndexQuad, HasOneNormalFormForEveryWayOfWritingIt) {
  std::array corners{3, 5, 7, 9};
  do {
    IndexQuad key(corners[0], corners[1], corners[2], corners[3]);
    EXPECT_EQ(key.Sorted(), IndexQuad(3, 5, 7, 9));
    const int first = std::find(corners.begin(), corners.end(), 3) - corners.begin();
    // The cyclic form starts at the smallest number and runs towards its smaller neighbour. For 7,
    // 3, 9, 5 the neighbours of 3 are 9 and 7, which gives (3, 7, 5, 9).
    const auto [next, previous] = std::minmax(corners[(first + 1) % 4], corners[(first + 3) % 4]);
    key.SortCyclic();
    EXPECT_EQ(key, IndexQuad(3, next, corners[(first + 2) % 4], previous));
  } while (std::next_permutation(corners.begin(), corners.end()));
}

template <typename Map>
class HashTables : public testing::Test {};
using Maps = testing::Types<ClosedHashTable3<int>, BagHashTable3<int>, IndexMap<IndexTriple, int>>;
TYPED_TEST_SUITE(HashTables, Maps);

// Numbers near the largest int overflow a 32-bit hash sum, and size 0 fills at once.
TYPED_TEST(HashTables, AgreeWithAnOrderedMap) {
  // Fourteen possible numbers per place give 2744 keys, so the 2000 insertions both add keys and
  // replace values. Odd steps just look up, and size 7 forces growth.
  for (const int size : {0, 7, 5000}) {
    std::mt19937 random(size);
    const auto number = [&]() -> int {
      return random() % 2 != 0 ? 1 + random() % 7 : std::numeric_limits<int>::max() - random() % 7;
    };
    TypeParam table(size);
    std::map<IndexTriple, int> expected;
    for (int step = 0; step < 4000; ++step) {
      const IndexTriple key{number(), number(), number()};
      ASSERT_EQ(table.Used(key), expected.contains(key));
      if (step % 2 == 0) table.Set(key, expected[key] = step);
    }
    for (const auto& [key, value] : expected) ASSERT_EQ(*table.Find(key), value);
  }
}

TEST(ClosedHashTable, ProbesFromTheHomeSlotAndGrowsOnlyAtTheLastFreeOne) {
  ClosedHashTable2<int> table(10);
  // The sums 3, 13, 23 and so on all leave 3 modulo 10, so the keys share home slot 4. Probing
  // fills slots 4 to 10, wraps to 1 and 2, and leaves slot 3 free.
  for (int i = 0; i < 9; ++i) {
    int slot = 0;
    EXPECT_TRUE(table.LookupOrInsert({1 + 10 * i, 2}, slot));
    EXPECT_EQ(slot, (3 + i) % 10 + 1);
  }
  EXPECT_EQ(table.Size(), 10);
  table.Set({5, 5}, 1);
  EXPECT_GT(table.Size(), 10);
  EXPECT_EQ(ClosedHashTable3<int>(100).StartSlot({1, 2, 3}), 55);
}

TEST(BagHashTable, IteratesByBucketThenByInsertion) {
  BagHashTable2<int> table(3);
  // Modulo 3, the sums 4 + 1 and 1 + 1 both leave 2, while 1 + 2 leaves 0. Replacing the value of
  // (4, 1) keeps its place ahead of (1, 1).
  table.Set({4, 1}, 1);
  table.Set({1, 2}, 2);
  table.Set({1, 1}, 3);
  table.Set({4, 1}, 4);
  std::vector<int> values;
  table.ForEach([&](IndexPair, int value) { values.push_back(value); });
  EXPECT_THAT(values, ElementsAre(2, 4, 3));
}

}  // namespace
}  // namespace kelmor
