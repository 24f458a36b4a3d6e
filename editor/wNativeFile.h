// The native multi-layer file (".tvl"): every layer's 128-byte record and
// 8007-byte image as held, one layer after another, then the document's
// SAUCE record when it has one. No header, no layer count.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "wANSI.h"
#include "wTypes.h"

constexpr std::size_t NativeRecordSize = sizeof(TLayerRec) + sizeof(TConsoleImageRec);  // 8135

// The document as a native file's bytes.
std::string AllLayersFileBytes();

// The layers of a native file given as bytes.
struct TNativeLayers {
  std::vector<TLayerRec> Recs;
  std::vector<TConsoleImageRec> Images;
  bool HasSauce = false;
  RecSauceInfo Sauce{};
  // Whole records in the file beyond the MaxLayers taken.
  std::size_t Skipped = 0;
};

// Splits the bytes of a native file into at most MaxLayers layers (their
// fields clamped as the single-layer reader does) and its SAUCE record.
// False when the record area is not a whole number of records.
bool NativeLayersFromBytes(const Byte* Data, std::size_t Size, std::size_t MaxLayers, TNativeLayers& Out);

// Save File: asks the name (" Save File ", mask "*.tvl", offering the
// document's name with the extension ".tvl") and writes the document; the
// file name stays and the modified flag is cleared. True when written;
// false when the dialog was cancelled or the write failed (then reported
// in a message box, the old file kept and the flag left as it was).
bool SaveAllLayersFile();

// Reads a native file into the layers from FirstLayer on, adding layers as
// records follow (at most 30 layers; records beyond are skipped and the
// user told). Sauce and HasSauce come from the file. False, with nothing
// changed, when the file does not exist, is no regular file, cannot be read
// or is damaged.
bool LoadAllLayersFile(const std::string& FileName, int FirstLayer, RecSauceInfo& Sauce);
