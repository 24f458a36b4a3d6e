// The document: the layer images and their records, the current layer, the
// layer count, the modified flag and the file name; the two primitives that
// store cells into the current layer; and the layer operations (add, delete,
// merge down, copy, flatten, the layer list, the copy dialog, and taking the
// transparency pair from a cell).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wTypes.h"

constexpr int MaxLayers = 30;

// Indexed by layer number; element 0 is a placeholder that nothing shows or
// edits, layers are 1 to LayerCount. Both arrays always have the same length.
extern std::vector<TConsoleImageRec> LayerImages;
extern std::vector<TLayerRec> LayerRecs;
extern Byte LayerCount;
extern std::int8_t CurLayer;
extern bool Modified;
extern std::string DocFileName;

// Empties the document: no layers, no placeholder, "untitled.ans", not
// modified. Start-up then adds the placeholder and the first layer.
void ResetDocument();

// The current layer's image and name.
TConsoleImageRec& CurLayerImage();
std::string CurLayerName();

void SetModified();

// Stores one cell of the current layer (nothing is drawn). Cells outside
// columns 1..80 and rows 1..50 are not written.
void LayerSetCell(int X, int Y, Byte Attr, char Ch);
// Stores a text from (X, Y) in one attribute; past column 80 it goes on at
// the start of the next row, and it stops after row 50 (nothing is drawn).
void LayerWriteStr(int X, int Y, Byte Attr, std::string_view S);

// Appends a cleared layer named with the first 12 characters of Name; its
// number, or -1 when MaxLayers layers exist. The current layer stays.
std::int16_t AddLayer(const std::string& Name);
// Deletes layer N (the last one when N is beyond it); the only layer is
// cleared and renamed "Layer #1" instead. Shows the current layer afterwards
// unless only the one layer was cleared.
void DeleteLayer(Byte N);
// Copies the cells of layer N that match neither TransChar nor TransAttr onto
// layer N - 1. Nothing happens for layer 1 or a number that is no layer.
void MergeLayerDown(Byte N);
// Copies every cell of rows 1..25 of the current layer onto layer N; nothing
// happens when N is no layer.
void CopyLayerTo(Byte N);
// Merges every layer down into layer 1, leaves only layer 1 and shows it.
void FlattenLayers();
// The list of layers; the chosen number, or CurLayer on Esc.
std::int8_t SelectLayerDialog();
// Asks for a layer number and copies the current layer onto it.
void CopyLayerDialog();
// TransChar and TransAttr := the cell (X, Y) of layer N (no change when the
// cell is not on a layer).
void TakeTransparentFromCell(Byte X, Byte Y, Byte N);

// The text of one entry of the layer list: the name padded to 12, a blank
// and the number as two digits.
std::string LayerListItem(Byte N);
// Sets a layer record's name to the first 12 characters of Name.
void SetLayerName(TLayerRec& Rec, std::string_view Name);
