// The file commands that move a document or a layer between the editor and
// files (Save As, Export, New, Open, Open into layer), and the document's
// SAUCE state that they own: the record, its comment lines and whether the
// document came from a file that carried one.
#pragma once

#include <string>
#include <vector>

#include "wANSI.h"

// The document's SAUCE record, as read from the file it was opened from and
// as changed by the SAUCE editor; 128 zero bytes for a document without one.
extern RecSauceInfo DocSauce;
// The document came from a file that carried a SAUCE record; only then is
// DocSauce appended to saved files.
extern bool HasSauce;
// The SAUCE comment lines of that file, in file order, each at most 64 characters.
extern std::vector<std::string> SauceComments;

// Zeroes DocSauce, clears HasSauce and empties SauceComments.
void ClearDocSauce();
