// Single bits of a 1-, 2- or 4-byte value.
#include "wBits.h"

namespace {

// Index counts bits from 1, so a 2-byte value accepts 1..16 and Index 0 always fails; on failure
// the callers return false or leave memory untouched.
constexpr bool Valid(Byte Index, Byte Size) {
  return (Size == 1 || Size == 2 || Size == 4) && Index >= 1 && Index <= Size * 8;
}

// Bytes are combined lowest address first, so {0x34, 0x12} with Size 2 gives 0x1234 whatever the
// host byte order; Store writes them back the same way.
std::uint32_t Load(const void* Value, Byte Size) {
  const auto* P = static_cast<const Byte*>(Value);
  std::uint32_t V = 0;
  for (int I = 0; I < Size; ++I) V |= static_cast<std::uint32_t>(P[I]) << (8 * I);
  return V;
}

void Store(void* Value, Byte Size, std::uint32_t V) {
  auto* P = static_cast<Byte*>(Value);
  for (int I = 0; I < Size; ++I) P[I] = static_cast<Byte>(V >> (8 * I));
}

}  // namespace

const std::uint32_t BitMasks[33] = {
    0,           0x1,        0x2,        0x4,        0x8,        0x10,       0x20,
    0x40,        0x80,       0x100,      0x200,      0x400,      0x800,      0x1000,
    0x2000,      0x4000,     0x8000,     0x10000,    0x20000,    0x40000,    0x80000,
    0x100000,    0x200000,   0x400000,   0x800000,   0x1000000,  0x2000000,  0x4000000,
    0x8000000,   0x10000000, 0x20000000, 0x40000000, 0x80000000,
};

bool BitCheck(Byte Index, Byte Size, const void* Value) {
  if (!Valid(Index, Size)) return false;
  return (Load(Value, Size) & BitMasks[Index]) != 0;
}

void BitToggle(Byte Index, Byte Size, void* Value) {
  if (!Valid(Index, Size)) return;
  // XOR with the mask flips only that bit; every other bit is rewritten unchanged.
  Store(Value, Size, Load(Value, Size) ^ BitMasks[Index]);
}

void BitSet(Byte Index, Byte Size, void* Value, bool On) {
  if (!Valid(Index, Size)) return;
  const std::uint32_t V = Load(Value, Size);
  Store(Value, Size, On ? V | BitMasks[Index] : V & ~BitMasks[Index]);
}
