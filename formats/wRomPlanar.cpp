// Planar ROM tile import: the shared viewer with the planar tile layout.
#include "wRomPlanar.h"

#include "wRomGameBoy.h"

namespace {

// The one planar viewer. Its "*.*" mask offers any file in the open dialog, and it keeps the
// file's bytes and size between calls, so the draw calls show nothing until OpenPlanarRomFile has
// read a file.
TRomViewer Planar{TRomLayout::Planar, "*.*"};

}  // namespace

// Runs the whole viewer, which closes the file again when its key loop ends.
void ViewPlanarRom(TConsoleImageRec& Image) { RomViewerRun(Planar, Image); }
bool OpenPlanarRomFile(const std::string& Name) { return RomViewerOpen(Planar, Name); }
std::int32_t PlanarRomFileSize() { return RomViewerSize(Planar); }
void ClosePlanarRomFile() { RomViewerClose(Planar); }
void DrawPlanarPixel(int X, int Y, Byte Value) { RomViewerDrawPixel(X, Y, Value); }
void DrawPlanarTile(std::int32_t Offset, int X, int Y) { RomViewerDrawTile(Planar, Offset, X, Y); }
void DrawPlanarPage(std::int32_t Offset) { RomViewerDrawPage(Planar, Offset); }
void ClearPlanarArea() { RomViewerClearArea(); }
