// The SAUCE editor: a form over the document's SAUCE record (title, author,
// group, date, the four type-information numbers and the filler) that
// writes the changes back after "Save changes?"; and a viewer of the
// record's comment lines.
#pragma once

#include <string>

#include "wANSI.h"

// The form behind File, Sauce: edits DocSauce.
void EditSauce();
// The comment lines of the document in a box until a key (nothing in the
// editor calls it).
void ShowSauceComments();

// The names the form shows for a record's DataType and, for DataType 1, its
// FileType; "" for a number without a name.
std::string SauceDataTypeName(Byte DataType);
std::string SauceFileTypeName(Byte FileType);

// The working values of the form, taken from a record ...
struct TSauceFields {
  std::string Title, Author, Group, Date;
  Byte Width = 0, Height = 0;
  std::uint16_t Info3 = 0, Info4 = 0;
  std::string Filler;
};
TSauceFields SauceFieldsFrom(const RecSauceInfo& Rec);
// ... and stored back. A field whose value is what the form started with
// keeps its bytes as they were, so that what the form cannot show (bytes
// outside 32..125, a number above 255, the filler) is never lost unless the
// user edits that field; an edited text is stored with zero bytes after it.
void StoreSauceFields(const TSauceFields& Start, const TSauceFields& Now, RecSauceInfo& Rec);
