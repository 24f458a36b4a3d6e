// The sorter: byte-order keys, both directions, duplicates, large inputs.
#include "wQuickSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Reads the keys back in slot order from 1 through Total, so slot 0 is never looked at: records
// live at 1-based slots.
std::vector<std::string> Names(const TQuickSort& Q) {
  std::vector<std::string> N;
  for (int i = 1; i <= Q.Total; ++i) N.push_back(Q.Data[i]->Name);
  return N;
}

// Each record's value is its index in Keys, so a later check can find a record's key again through
// Keys[Value]. ASSERT_TRUE in a void helper returns only from this helper, not from the test.
void Fill(TQuickSort& Q, const std::vector<std::string>& Keys) {
  for (std::size_t i = 0; i < Keys.size(); ++i) ASSERT_TRUE(Q.Add(Keys[i], static_cast<int>(i)));
}

struct OrderCase {
  const char* Name;
  std::vector<std::string> Keys;
  TSortMethod Method;
  std::vector<std::string> Want;
};

// Keys compare as unsigned bytes: '.' is below 'A', capitals come before small letters, and "\x80"
// and "\xFF" come after "z". Each descending row wants exactly the reverse of its ascending row.
TEST(QuickSort, SortsByByteOrder) {
  const std::string Hi1 = "\x80", Hi2 = "\xFF";
  const OrderCase Cases[] = {
      {"empty", {}, qAscending, {}},
      {"one record", {"x"}, qAscending, {"x"}},
      {"case and the parent directory", {"b", "a", "B", "A", ".."}, qAscending,
       {"..", "A", "B", "a", "b"}},
      {"descending", {"b", "a", "B", "A", ".."}, qDescending, {"b", "a", "B", "A", ".."}},
      {"a prefix sorts first", {"abc", "ab", "abcd", "a"}, qAscending, {"a", "ab", "abc", "abcd"}},
      {"high bytes sort after ASCII", {Hi2, "z", Hi1, "A"}, qAscending, {"A", "z", Hi1, Hi2}},
      {"empty key first", {"b", "", "a"}, qAscending, {"", "a", "b"}},
      {"duplicates stay together", {"b", "a", "b", "c", "a", "b"}, qAscending,
       {"a", "a", "b", "b", "b", "c"}},
      {"duplicates descending", {"b", "a", "b", "c", "a", "b"}, qDescending,
       {"c", "b", "b", "b", "a", "a"}},
      {"all equal", {"q", "q", "q", "q"}, qAscending, {"q", "q", "q", "q"}},
  };
  for (const OrderCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TQuickSort Q;
    Fill(Q, C.Keys);
    // For the empty row this calls Sort(1, 0, ...), a range with nothing in it, which must not
    // touch the table.
    Q.Sort(1, Q.Total, C.Method);
    EXPECT_EQ(Names(Q), C.Want);
  }
}

TEST(QuickSort, ValuesTravelWithTheirKeys) {
  TQuickSort Q;
  Q.Add("delta", 4);
  Q.Add("alpha", 1);
  Q.Add("charlie", 3);
  Q.Add("bravo", -2);
  // Slot 2 holds "alpha", the second record added. After the sort the same object must sit at slot
  // 1, so the sort moves pointers between slots, not the records.
  const TQuickSortRec* Alpha = Q.Data[2].get();
  Q.Sort(1, Q.Total, qAscending);
  EXPECT_EQ(Q.Data[1].get(), Alpha);  // references move, records do not
  const int Want[] = {1, -2, 3, 4};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(Q.Data[i]->Value, Want[i - 1]);
}

TEST(QuickSort, SortsOnlyTheGivenRangeAndKeepsItInside) {
  TQuickSort Q;
  Fill(Q, {"e", "d", "c", "b", "a"});
  // Only slots 2 to 4 ("d", "c", "b") are sorted; "e" at slot 1 and "a" at slot 5 must stay where
  // they are.
  Q.Sort(2, 4, qAscending);
  EXPECT_EQ(Names(Q), (std::vector<std::string>{"e", "b", "c", "d", "a"}));
  Q.Sort(0, 99, qAscending);  // beyond the records: held to 1..Total
  EXPECT_EQ(Names(Q), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  Q.Sort(4, 2, qDescending);  // an empty range changes nothing
  EXPECT_EQ(Names(Q), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST(QuickSort, AddCutsLongKeysAndClearEmpties) {
  TQuickSort Q;
  EXPECT_EQ(Q.Total, 0);
  // A 300-byte key is cut to 255 bytes, and Add still reports success.
  EXPECT_TRUE(Q.Add(std::string(300, 'k'), 7));
  EXPECT_EQ(Q.Data[1]->Name.size(), 255u);
  Q.Clear();
  EXPECT_EQ(Q.Total, 0);
  Q.Sort(1, 1, qAscending);  // nothing to sort
  EXPECT_TRUE(Q.Add("again", 1));
  EXPECT_EQ(Q.Total, 1);
  EXPECT_EQ(Q.Data[1]->Name, "again");
}

struct ManyCase {
  const char* Name;
  int Count;
  int Distinct;  // keys drawn from this many values; 0 for sorted input
  TSortMethod Method;
};

TEST(QuickSort, ManyRecordsBeyondTenThousand) {
  const ManyCase Cases[] = {
      {"random", 30000, 1000000, qAscending},
      {"random descending", 30000, 1000000, qDescending},
      {"few distinct keys", 25000, 3, qAscending},
      {"already sorted", 20000, 0, qAscending},
      {"sorted, wanted descending", 20000, 0, qDescending},
  };
  for (const ManyCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case reseeds with 42, so the keys are the same on every run. Distinct 3 gives thousands
    // of equal keys, and Distinct 0 gives keys that are already in order.
    std::mt19937 Rng(42);
    TQuickSort Q;
    std::vector<std::string> Keys;
    char Buf[16];
    for (int i = 0; i < C.Count; ++i) {
      // With Distinct 0, i = 42 gives "k0000042". The seven-digit zero padding makes byte order
      // match numeric order.
      const int V = C.Distinct ? static_cast<int>(Rng() % C.Distinct) : i;
      std::snprintf(Buf, sizeof Buf, "k%07d", V);
      Keys.push_back(Buf);
    }
    Fill(Q, Keys);
    ASSERT_EQ(Q.Total, C.Count);
    Q.Sort(1, Q.Total, C.Method);
    std::vector<std::string> Want = Keys;
    std::sort(Want.begin(), Want.end());
    if (C.Method == qDescending) std::reverse(Want.begin(), Want.end());
    EXPECT_EQ(Names(Q), Want);
    // Checks that each record's value, which Fill set to the key's index, still points back at its
    // own key after the sort.
    for (int i = 1; i <= Q.Total; ++i)  // each value still belongs to its key
      ASSERT_EQ(Q.Data[i]->Name, Keys[Q.Data[i]->Value]);
  }
}

struct CondCase {
  const char* Name;
  TSortMethod Method;
  std::string Key;
  std::vector<std::string> Want;
};

TEST(QuickSort, ConditionalAddsBelowTheLimitThenReplaces) {
  const CondCase Cases[] = {
      // Records b, d, f at the limit 3; the scan runs from the last record down.
      {"ascending replaces the last later key", qAscending, "a", {"b", "d", "a"}},
      {"ascending: no later key", qAscending, "g", {"b", "d", "f"}},
      {"descending replaces the last earlier key", qDescending, "e", {"b", "e", "f"}},
      {"descending: no earlier key", qDescending, "a", {"b", "d", "f"}},
  };
  for (const CondCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TQuickSort Q;
    Q.Conditional("b", 1, 3, C.Method);
    Q.Conditional("d", 2, 3, C.Method);
    Q.Conditional("f", 3, 3, C.Method);
    ASSERT_EQ(Q.Total, 3);
    // Worked through: ascending, scanning down from "f", the first key above "a" is "f" at slot 3,
    // so the result is b, d, a. Descending, scanning down for a key below "e", the first hit is
    // "d" at slot 2, which is replaced. Total never grows past the limit.
    Q.Conditional(C.Key, 9, 3, C.Method);
    EXPECT_EQ(Q.Total, 3);
    EXPECT_EQ(Names(Q), C.Want);
  }
}

}  // namespace
