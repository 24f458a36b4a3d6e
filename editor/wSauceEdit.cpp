/*
 * Converts the document's SAUCE record to form fields and back, and shows its comment lines.
 * EditSauce keeps a starting copy of the fields from SauceFieldsFrom and gives the form a second
 * copy. After a confirmed change, StoreSauceFields writes into DocSauce only the fields that
 * differ from the start. The box is opened before the form and labels are drawn, and closed before
 * the question is asked. ShowSauceComments only reads DocSauce and SauceComments.
 */
#include "wSauceEdit.h"

#include <algorithm>
#include <cstring>

#include "wConsole.h"
#include "wDialogs.h"
#include "wFileCmds.h"
#include "wLayers.h"
#include "wMenuBox.h"
#include "wMenuForm.h"
#include "wSettings.h"

namespace {

template <std::size_t N>
std::string FieldText(const char (&Field)[N]) {
  // The whole fixed-size field, zero padding included, goes to FilterPrintable, so the text does
  // not depend on a terminating zero.
  return FilterPrintable(std::string(Field, N));
}

template <std::size_t N>
void StoreText(const std::string& S, char (&Field)[N]) {
  // Zeroing first leaves no old bytes after a shorter text. A text of N bytes or more fills the
  // field with no zero after it.
  std::memset(Field, 0, N);
  std::memcpy(Field, S.data(), std::min(S.size(), N));
}

// The box style of the form and of the comment viewer.
void SetSauceBoxStyle(TMenuBox& Box, const char* Header) {
  SetDialogStyle(Box);
  Box.Header = Header;
}

}  // namespace

std::string SauceDataTypeName(Byte DataType) {
  static const char* const Names[] = {"Unknown", "Character", "Graphics", "Vector", "Sound"};
  // A number past the table, for example DataType 5, gets the empty name.
  return DataType < std::size(Names) ? Names[DataType] : "";
}

std::string SauceFileTypeName(Byte FileType) {
  static const char* const Names[] = {"ASCII", "ANSI", "ANSIMATION", "RIP", "PCBOARD", "Avatar"};
  return FileType < std::size(Names) ? Names[FileType] : "";
}

TSauceFields SauceFieldsFrom(const RecSauceInfo& Rec) {
  TSauceFields F;
  F.Title = FieldText(Rec.Title);
  F.Author = FieldText(Rec.Author);
  F.Group = FieldText(Rec.Group);
  F.Date = FieldText(Rec.Date);
  // Only DataType 1 and 2 fill these, and width and height take only the low byte: a TInfo1 of
  // 0x0150 (336) shows as 80. For other types the form starts them at 0.
  if (Rec.DataType == 1 || Rec.DataType == 2) {
    F.Width = static_cast<Byte>(Rec.TInfo1 & 0xFF);
    F.Height = static_cast<Byte>(Rec.TInfo2 & 0xFF);
    F.Info3 = Rec.TInfo3;
    F.Info4 = Rec.TInfo4;
  }
  return F;
}

void StoreSauceFields(const TSauceFields& Start, const TSauceFields& Now, RecSauceInfo& Rec) {
  if (Now.Title != Start.Title) StoreText(Now.Title, Rec.Title);
  if (Now.Author != Start.Author) StoreText(Now.Author, Rec.Author);
  if (Now.Group != Start.Group) StoreText(Now.Group, Rec.Group);
  if (Now.Date != Start.Date) StoreText(Now.Date, Rec.Date);
  if (Now.Filler != Start.Filler) StoreText(Now.Filler, Rec.Filler);
  // Assigning replaces the whole number, so an edited width clears TInfo1's high byte.
  if (Now.Width != Start.Width) Rec.TInfo1 = Now.Width;
  if (Now.Height != Start.Height) Rec.TInfo2 = Now.Height;
  if (Now.Info3 != Start.Info3) Rec.TInfo3 = Now.Info3;
  if (Now.Info4 != Start.Info4) Rec.TInfo4 = Now.Info4;
}

void EditSauce() {
  SetFore(7);
  // Start is never changed; it is the baseline that StoreSauceFields compares F against.
  const TSauceFields Start = SauceFieldsFrom(DocSauce);
  TSauceFields F = Start;

  TMenuBox Box;
  SetSauceBoxStyle(Box, " Sauce Data ");
  Box.Open(10, 4, 68, 16);

  TMenuForm Form;
  SetDialogForm(Form);
  Form.AddString('T', " Title ", 12, 5, 24, 5, 11, 35, 35, F.Title, "");
  Form.AddString('A', " Author ", 12, 6, 24, 6, 11, 20, 20, F.Author, "");
  Form.AddString('G', " Group ", 12, 7, 24, 7, 11, 20, 20, F.Group, "");
  Form.AddString('D', " Date ", 12, 8, 24, 8, 11, 8, 8, F.Date, "");
  Form.AddByte('W', " Width", 12, 10, 24, 10, 11, 3, 0, 255, F.Width, "");
  Form.AddByte('H', " Height", 12, 11, 24, 11, 11, 3, 0, 255, F.Height, "");
  Form.AddWord('3', " Info3", 12, 12, 24, 12, 11, 3, 0, 255, F.Info3, "");
  Form.AddWord('4', " Info4", 12, 13, 24, 13, 11, 3, 0, 255, F.Info4, "");
  Form.AddString('F', " Filler ", 12, 14, 24, 14, 11, 22, 22, F.Filler, "");

  WriteXY(33, 8, 8, "[YYYYMMDD]");
  WriteXY(12, 9, 7, " DataType");
  WriteXY(24, 9, 8, SauceDataTypeName(DocSauce.DataType));
  if (DocSauce.DataType == 1) {
    WriteXY(36, 9, 7, "FileType");
    WriteXY(48, 9, 8, SauceFileTypeName(DocSauce.FileType));
  }
  WriteXY(12, 15, 7, " Comments");
  if (DocSauce.Comments > 0)
    WriteXY(24, 15, 15, "Yes");
  else
    WriteXY(24, 15, 8, "No");

  Form.Execute();
  Box.Close();
  // DocSauce changes only when the form reports a change and the user answers yes.
  if (Form.Changed && ShowMsgBox(1, "Save changes?")) {
    SaveSettingsOrTell();
    StoreSauceFields(Start, F, DocSauce);
    // The record is part of the document: New and Exit ask before it is lost.
    SetModified();
  }
}

void ShowSauceComments() {
  TMenuBox Box;
  SetSauceBoxStyle(Box, " Sauce Comments ");
  Box.Open(5, 4, 75, 16);
  if (DocSauce.Comments > 0) {
    // Rows 6 to 15 lie inside the box; the rest of the lines would run past
    // it and off the screen.
    const std::size_t Lines = std::min<std::size_t>({DocSauce.Comments, SauceComments.size(), 10});
    for (std::size_t I = 0; I < Lines; ++I) {
      // Bytes from the file that would move the cursor show as blanks.
      std::string Line = SauceComments[I].substr(0, 64);
      for (char& C : Line)
        if (static_cast<Byte>(C) < 32) C = ' ';
      WriteXY(7, static_cast<int>(6 + I), 7, Line);
    }
  }
  // A zero key code starts an extended key, so its second code is read here and not left for the
  // editor.
  if (ReadKey() == 0) ReadKey();
  Box.Close();
}
