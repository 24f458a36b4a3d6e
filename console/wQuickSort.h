// The in-memory sorter: text keys, each carrying a 32-bit value, sorted in
// place by key (byte order, no case folding) with a quicksort.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wTypes.h"

// One record: the key (at most 255 characters) and the value carried with it.
struct TQuickSortRec {
  std::string Name;
  std::int32_t Value = 0;
};
using PQuickSortRec = TQuickSortRec*;

enum TSortMethod : Byte { qAscending = 0, qDescending = 1 };

// True when key A sorts before key B: bytes compared as unsigned values, a
// prefix before the longer key.
bool SortKeyLess(const std::string& A, const std::string& B);

class TQuickSort {
 public:
  TQuickSort();
  virtual ~TQuickSort();
  TQuickSort(const TQuickSort&) = delete;
  TQuickSort& operator=(const TQuickSort&) = delete;

  // Number of records; they are Data[1] to Data[Total] (Data[0] is unused).
  // The store grows as records are added.
  std::int32_t Total = 0;
  std::vector<std::unique_ptr<TQuickSortRec>> Data;

  // Appends a record (the key is cut to 255 characters); false when it
  // cannot be allocated, Total then unchanged.
  bool Add(const std::string& Name, std::int32_t Value);
  // Sorts records Left to Right (kept within 1..Total); exchanges the
  // record references, not the records.
  void Sort(std::int32_t Left, std::int32_t Right, TSortMethod Method);
  // Frees every record; Total becomes 0.
  void Clear();
  // Below Limit records: adds as Add does. Otherwise overwrites, scanning
  // from the last record down, the first record whose key sorts after the
  // new key (before it for qDescending); nothing when there is none.
  void Conditional(const std::string& Name, std::int32_t Value, std::int32_t Limit,
                   TSortMethod Method);
};
