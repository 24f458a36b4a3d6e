// Single bits of a 1-, 2- or 4-byte value, numbered from 1 (the lowest bit);
// the value is read and written in little-endian order. A Size other than
// 1, 2 or 4, or an Index outside the value's bits, tests False and changes
// nothing.
#pragma once

#include <cstdint>

#include "wTypes.h"

// 2 to the power n - 1 at index n, 1 to 32 (index 0 unused).
extern const std::uint32_t BitMasks[33];

bool BitCheck(Byte Index, Byte Size, const void* Value);
void BitToggle(Byte Index, Byte Size, void* Value);
void BitSet(Byte Index, Byte Size, void* Value, bool On);
