#include "wAnsiImport.h"

#include <algorithm>

#include "tarvello_ansiloader.h"
#include "wConsole.h"
#include "wDialogs.h"
#include "wFileCmds.h"
#include "wFileIO.h"
#include "wLayers.h"
#include "wStrUtil.h"

namespace {

// Run K (lines 25K-24 .. 25K, as far as the picture reaches) into Image.
void CopyRun(const TMsgBaseAnsi& Ansi, int K, TConsoleImageRec& Image) {
  const int First = 25 * (K - 1) + 1;
  const int Last = std::min<int>(Ansi.Lines, 25 * K);
  for (int Line = First; Line <= Last; ++Line) CopyAnsiLine(Ansi, Line, Image, Line - First + 1);
}

}  // namespace

bool LoadAnsiDocument(const std::string& FileName, RecSauceInfo& Sauce) {
  if (ConsoleOut) SetTextAttr(7);
  // One pass over the file gives both the SAUCE record and the art.
  TMsgBaseAnsi& Ansi = FreshAnsiInterpreter();
  RecSauceInfo Read;
  bool Has = false;
  if (!FeedAnsiFile(FileName, Ansi, &Read, &Has)) return false;
  Sauce = Read;
  HasSauce = Has;

  const int N = Ansi.Lines;
  if (N <= 25 || !ShowMsgBox(1, "File is bigger than a Layer. Use other Layers too?")) {
    ClearImage(CurLayerImage());
    CopyRun(Ansi, 1, CurLayerImage());
    return true;
  }
  // 25 lines a layer from layer 1 on, as far as 30 layers reach.
  const int Runs = (N + 24) / 25;
  const std::string Base = StripExt(NamePart(FileName));
  int K = 1;
  for (; K <= Runs; ++K) {
    if (K > LayerCount && AddLayer(Base + " #" + NumToStr(K)) < 0) break;
    if (K == 1) ClearImage(LayerImages[1]);
    CopyRun(Ansi, K, LayerImages[K]);
  }
  if (K <= Runs)
    ShowMsgBox(0, "Only 30 layers fit: lines after " + NumToStr(25 * (K - 1)) + " were left out.");
  return true;
}
