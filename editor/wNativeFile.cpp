#include "wNativeFile.h"

#include <cstring>

#include "wDialogs.h"
#include "wExport.h"
#include "wFileCmds.h"
#include "wFileIO.h"
#include "wLayers.h"
#include "wSafeWrite.h"
#include "wSettings.h"
#include "wStrUtil.h"

std::string AllLayersFileBytes() {
  std::string Out;
  Out.reserve(NativeRecordSize * LayerCount + SauceRecordSize);
  for (int L = 1; L <= LayerCount; ++L) {
    Out.append(reinterpret_cast<const char*>(&LayerRecs[L]), sizeof(TLayerRec));
    Out.append(reinterpret_cast<const char*>(&LayerImages[L]), sizeof(TConsoleImageRec));
  }
  if (HasSauce) Out.append(reinterpret_cast<const char*>(&DocSauce), sizeof DocSauce);
  return Out;
}

bool NativeLayersFromBytes(const Byte* Data, std::size_t Size, std::size_t MaxLayers, TNativeLayers& Out) {
  Out = TNativeLayers{};
  RecSauceInfo Sauce;
  bool Has = SauceFromBytes(Data, Size, Sauce);
  // A tail that reads "SAUCE" but leaves no whole records before it is part
  // of the last image, not a record.
  if (Has && (Size - SauceRecordSize) % NativeRecordSize != 0 && Size % NativeRecordSize == 0) Has = false;
  const std::size_t Area = Has ? Size - SauceRecordSize : Size;
  if (Area % NativeRecordSize != 0) return false;
  const std::size_t Count = Area / NativeRecordSize;
  const std::size_t Take = Count < MaxLayers ? Count : MaxLayers;
  Out.Recs.resize(Take);
  Out.Images.resize(Take);
  for (std::size_t I = 0; I < Take; ++I)
    LayerFromBytes(Data + I * NativeRecordSize, NativeRecordSize, Out.Images[I], Out.Recs[I]);
  Out.Skipped = Count - Take;
  Out.HasSauce = Has;
  if (Has) Out.Sauce = Sauce;
  return true;
}

bool SaveAllLayersFile() {
  // The offered name is the document's own with the native extension, so
  // Enter never writes this format over the ANSI file the document came
  // from; a name that has it already, in any case, is offered as it is.
  const std::string Own = NamePart(DocFileName);
  const std::string Offered = UpperStr(ExtPart(Own)) == "TVL" ? Own : ChangeExt(Own, "tvl");
  const std::string Name = SaveFileDialog(" Save File ", Offered, Settings.WorkDir, "*.tvl");
  if (Name.empty()) return false;
  if (!WriteWithinMemory([&] { return WriteFileSafely(Name, AllLayersFileBytes()); })) {
    ShowMsgBox(0, FileWriteError);
    return false;
  }
  // The file holds the whole document: nothing is left unsaved.
  Modified = false;
  return true;
}

bool LoadAllLayersFile(const std::string& FileName, int FirstLayer, RecSauceInfo& Sauce) {
  std::string Bytes;
  if (!ReadChosenFile(FileName, Bytes)) return false;
  // Only the layers that can be held are taken; the rest are counted.
  const std::size_t Room = static_cast<std::size_t>(MaxLayers - FirstLayer + 1);
  TNativeLayers In;
  if (!NativeLayersFromBytes(reinterpret_cast<const Byte*>(Bytes.data()), Bytes.size(), Room, In)) return false;
  ClearSauce(Sauce);
  if (In.HasSauce) Sauce = In.Sauce;
  HasSauce = In.HasSauce;
  int I = FirstLayer;
  for (std::size_t K = 0; K < In.Recs.size(); ++K, ++I) {
    if (I > LayerCount && AddLayer("") < 0) break;
    LayerRecs[I] = In.Recs[K];
    LayerImages[I] = In.Images[K];
  }
  if (In.Skipped > 0) ShowMsgBox(0, "Only 30 layers fit: " + NumToStr(static_cast<std::int32_t>(In.Skipped)) + " more were skipped.");
  return true;
}
