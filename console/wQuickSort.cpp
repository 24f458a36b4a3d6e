// The in-memory sorter.
#include "wQuickSort.h"

#include <new>
#include <utility>

namespace {

// Add and Conditional both cut keys to this length, so every key stored and compared has at most
// 255 characters.
constexpr std::size_t MaxKeyLen = 255;

// Whether A belongs before B in the given direction.
bool Before(const std::string& A, const std::string& B, TSortMethod Method) {
  // Descending order swaps the arguments, so two equal keys give false either way and never count
  // as out of order.
  return Method == qDescending ? SortKeyLess(B, A) : SortKeyLess(A, B);
}

}  // namespace

bool SortKeyLess(const std::string& A, const std::string& B) {
  const std::size_t N = A.size() < B.size() ? A.size() : B.size();
  for (std::size_t i = 0; i < N; ++i) {
    const auto a = static_cast<unsigned char>(A[i]);
    const auto b = static_cast<unsigned char>(B[i]);
    if (a != b) return a < b;
  }
  // All shared bytes equal: the shorter key comes first, so "ab" sorts before "abc", and equal
  // keys give false.
  return A.size() < B.size();
}

// Data[0] is a placeholder slot, so records can be indexed from 1 to Total.
TQuickSort::TQuickSort() { Data.emplace_back(); }

TQuickSort::~TQuickSort() { Clear(); }

bool TQuickSort::Add(const std::string& Name, std::int32_t Value) {
  try {
    auto Rec = std::make_unique<TQuickSortRec>();
    Rec->Name = Name.substr(0, MaxKeyLen);
    Rec->Value = Value;
    Data.push_back(std::move(Rec));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Total grows only after push_back succeeds, so a failed allocation leaves the count matching
  // Data.
  ++Total;
  return true;
}

void TQuickSort::Sort(std::int32_t Left, std::int32_t Right, TSortMethod Method) {
  if (Total <= 0) return;
  if (Left < 1) Left = 1;
  if (Right > Total) Right = Total;
  // Hoare partition around the middle record; the smaller part is sorted by
  // recursion and the larger one by the loop, so the depth stays logarithmic.
  while (Left < Right) {
    std::int32_t i = Left;
    std::int32_t j = Right;
    // The pivot key is copied because later swaps may move another record into the middle slot;
    // Left 1 and Right 4 give slot 2.
    const std::string Pivot = Data[Left + (Right - Left) / 2]->Name;
    while (i <= j) {
      while (Before(Data[i]->Name, Pivot, Method)) ++i;
      while (Before(Pivot, Data[j]->Name, Method)) --j;
      if (i <= j) {
        std::swap(Data[i], Data[j]);
        ++i;
        --j;
      }
    }
    if (j - Left < Right - i) {
      if (Left < j) Sort(Left, j, Method);
      Left = i;
    } else {
      if (i < Right) Sort(i, Right, Method);
      Right = j;
    }
  }
}

void TQuickSort::Clear() {
  // Keeping one element keeps the placeholder at Data[0] and destroys every record after it.
  Data.resize(1);
  Total = 0;
}

void TQuickSort::Conditional(const std::string& Name, std::int32_t Value, std::int32_t Limit,
                             TSortMethod Method) {
  if (Total < Limit) {
    Add(Name, Value);
    return;
  }
  const std::string Key = Name.substr(0, MaxKeyLen);
  for (std::int32_t i = Total; i >= 1; --i) {
    if (Before(Key, Data[i]->Name, Method)) {
      Data[i]->Name = Key;
      Data[i]->Value = Value;
      return;
    }
  }
}
