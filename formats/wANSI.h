// The SAUCE 00 record at the end of art files: its 128-byte layout, the
// reader that takes it from a file's last 128 bytes, and the filter that
// keeps only the characters a SAUCE text field may hold.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "wTypes.h"

static_assert(std::endian::native == std::endian::little,
              "records are stored as held in memory, which the files define as little-endian");

#pragma pack(push, 1)

// The SAUCE 00 record, byte for byte as in a file. The character fields are
// fixed-width and not length-prefixed; a record of 128 zero bytes stands for
// a document without SAUCE data.
struct RecSauceInfo {
  char ID[5];        // "SAUCE" in a valid record
  char Version[2];   // "00"
  char Title[35];
  char Author[20];
  char Group[20];
  char Date[8];      // CCYYMMDD
  std::int32_t FileSize;
  Byte DataType;
  Byte FileType;
  std::uint16_t TInfo1;
  std::uint16_t TInfo2;
  std::uint16_t TInfo3;
  std::uint16_t TInfo4;
  Byte Comments;     // number of 64-byte comment lines before the record
  Byte Flags;
  char Filler[22];
};

#pragma pack(pop)

static_assert(sizeof(RecSauceInfo) == 128);
static_assert(offsetof(RecSauceInfo, FileSize) == 90);
static_assert(offsetof(RecSauceInfo, TInfo1) == 96);
static_assert(offsetof(RecSauceInfo, Comments) == 104);
static_assert(offsetof(RecSauceInfo, Filler) == 106);

constexpr std::size_t SauceRecordSize = sizeof(RecSauceInfo);

// Sets all 128 bytes of the record to zero.
void ClearSauce(RecSauceInfo& Sauce);

// True when the first five characters of the record are "SAUCE".
bool IsSauceRecord(RecSauceInfo Sauce);

// The record from the tail of a file held in memory: the record is zeroed,
// then filled with the last 128 bytes (a shorter file, which cannot carry a
// record, fills only its first Size bytes). True when the tail is at least
// 128 bytes long and begins with "SAUCE".
bool SauceFromBytes(const Byte* Data, std::size_t Size, RecSauceInfo& Sauce);

// The record of a file: False with the record untouched when the file does
// not exist; otherwise the record is zeroed and filled from the file's last
// 128 bytes (read-only access, the file is closed again) and the result is
// True when they begin with "SAUCE". A file that cannot be read gives False
// and a zeroed record.
bool ReadSauce(const std::string& FileName, RecSauceInfo& Sauce);

// S with only the characters 32 to 125 kept, in order.
std::string FilterPrintable(const std::string& S);
