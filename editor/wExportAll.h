// The all-layers ANSI export: every layer one below the other as one ANSI
// file (25 rows a layer, the last layer up to its last used row or the
// cursor row), with the document's SAUCE record, its comment block before
// it, appended after a SUB byte when the document has one.
#pragma once

#include <string>

#include "wTypes.h"

// The export's bytes for a preparation (PrepNone, PrepClearScreen,
// PrepHome; 0 counts as None); CursorRow is the row the last layer ends on
// while SaveToCursor is set.
std::string AllLayersAnsiBytes(Byte Prep, Byte CursorRow);

// The SAUCE part that follows the text: SUB, the "COMNT" block of the
// document's comment lines when there are any, and the record with its
// comment count and file size (TextSize) made to agree. Empty when the
// document has no SAUCE record.
std::string SauceTrailer(std::size_t TextSize);

// Asks the preparation, then writes the export to FileName. False when the
// file could not be written (the old one is kept).
bool ExportAnsiAllLayers(const std::string& FileName);
