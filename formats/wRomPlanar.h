// Planar (NES-style) ROM tile import: the same viewer as the GameBoy
// importer, for tiles whose two bit planes lie 8 bytes apart, with any file
// offered in its open dialog.
#pragma once

#include <cstdint>
#include <string>

#include "wTypes.h"

void ViewPlanarRom(TConsoleImageRec& Image);
bool OpenPlanarRomFile(const std::string& Name);
std::int32_t PlanarRomFileSize();
void ClosePlanarRomFile();
void DrawPlanarPixel(int X, int Y, Byte Value);
void DrawPlanarTile(std::int32_t Offset, int X, int Y);
void DrawPlanarPage(std::int32_t Offset);
// Not called by the editor.
void ClearPlanarArea();
