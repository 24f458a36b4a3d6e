// The file commands that move a document or a layer between the editor and
// files (Save As, Export, New, Open, Open into layer), and the document's
// SAUCE state that they own: the record, its comment lines and whether the
// document came from a file that carried one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "wANSI.h"
#include "wTypes.h"

// The document's SAUCE record, as read from the file it was opened from and
// as changed by the SAUCE editor; 128 zero bytes for a document without one.
extern RecSauceInfo DocSauce;
// The document came from a file that carried a SAUCE record; only then is
// DocSauce appended to saved files.
extern bool HasSauce;
// The SAUCE comment lines of that file, in file order, each at most 64 characters.
extern std::vector<std::string> SauceComments;

// What a save that could not be written tells the user.
extern const char* const FileWriteError;

// Runs Write, a save's making of the file's bytes and their write; memory
// that cannot be had meanwhile fails the save like a full disk (false), so
// the picture stays in the editor.
bool WriteWithinMemory(const std::function<bool()>& Write);

// Zeroes DocSauce, clears HasSauce and empties SauceComments.
void ClearDocSauce();

// Save formats as the format picker numbers them; 4 is the single-layer
// native file, which the picker does not offer.
constexpr Byte FormatAnsi = 1;
constexpr Byte FormatMystic = 2;
constexpr Byte FormatText = 3;
constexpr Byte FormatLayer = 4;

// Save As: the current layer in a chosen format. On success the chosen path
// becomes the document's name, and the modified flag is cleared when the
// document has only that layer; a failed write is reported and changes
// neither.
void SaveAsDialog(const TConsoleImageRec& Image);
// Export: all layers as one ANSI file (which clears the modified flag), or
// the current layer as pipe code or plain text (name and flag as Save As).
void ExportDialog();
// Before the document is dropped (New, Open, Exit): a modified document is
// asked "Save File?", and Yes runs Save File. True when the caller may go
// on: nothing was unsaved, the answer was No, or the save succeeded; false
// when the save was cancelled or failed.
bool OfferSaveFile();
// New: offers to save a modified document (a cancelled or failed save stops
// New), then leaves one cleared "Layer #1", "untitled.ans" and no SAUCE.
void NewFile();
// Open: offers to save a modified document as New does (a cancelled or
// failed save stops Open: false, nothing changed), then loads a whole
// document (".tvl" native, ".ans" ANSI) into the current layer on. True
// when a name was chosen. A load that fails, or any other extension,
// changes nothing and is reported.
bool OpenFile();
// Open into the current layer: the first layer of a native file or the first
// 25 lines of an ANSI file; the name and SAUCE state stay. True when loaded.
bool OpenIntoLayer();

// The comment lines of a SAUCE record with Count lines from the last bytes of
// a file (Tail, Size bytes): the block starts 128 + 5 + 64 x Count bytes
// before the end with "COMNT". Empty when the tail is too short or the block
// is missing.
std::vector<std::string> SauceCommentsFromTail(const Byte* Tail, std::size_t Size, Byte Count);
// The same read from a file.
std::vector<std::string> ReadSauceComments(const std::string& FileName, Byte Count);

// The key-loop commands: Alt-S (Save As of the current layer), Alt-O (Open).
void CmdSaveAs();
void CmdOpen();
