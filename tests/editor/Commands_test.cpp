// The command table: every key the key loop serves finds its row, every row
// is complete, and no key or name is served twice.
#include "wCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <utility>

namespace {

TEST(CommandTable, EveryRowHasANameAFunctionAndAKeyOfItsOwn) {
  std::set<std::string> Names;
  std::set<std::pair<bool, int>> Keys;
  for (const TCommand& C : CommandTable()) {
    ASSERT_NE(C.Name, nullptr);
    EXPECT_NE(C.Run, nullptr) << C.Name;
    EXPECT_TRUE(Names.insert(C.Name).second) << "two rows named " << C.Name;
    const int Last = C.LastCode > C.Key.Code ? C.LastCode : C.Key.Code;
    for (int Code = C.Key.Code; Code <= Last; ++Code)
      EXPECT_TRUE(Keys.insert({C.Key.Ext, Code}).second) << C.Name << " shares key " << Code;
  }
}

TEST(CommandTable, KeysFindTheirRows) {
  const struct {
    TKey Key;
    const char* Name;  // nullptr: no command
  } Cases[] = {
      {CharKey(' '), "Type character"},  {CharKey('~'), "Type character"},
      {CharKey('a'), "Type character"},  {CharKey(KeyBackspace), "Backspace"},
      {CharKey(KeyTab), "Tab"},          {CharKey(KeyEnter), "New line"},
      {CharKey(KeyDel), nullptr},        {CharKey(KeyCtrlC), nullptr},
      {CharKey(KeyLineFeed), nullptr},   {CharKey(200), nullptr},
      {ExtKey(ScanAltQ), "Next foreground"}, {ExtKey(ScanAltX), "Exit"},
      {ExtKey(ScanAltJ), "Layer by number"}, {ExtKey(ScanF1), "F1 character"},
      {ExtKey(ScanF10), "F10 character"},    {ExtKey(ScanPgUp), "Page up"},
      {ExtKey(ScanIns), "Insert mode"},      {ExtKey(ScanAltY), nullptr},
      {ExtKey(ScanDel), nullptr},            {ExtKey(ScanF11), nullptr},
      {ExtKey(1), nullptr},                  {ExtKey(255), nullptr},
  };
  for (const auto& C : Cases) {
    const TCommand* Row = FindCommand(C.Key);
    if (C.Name == nullptr) {
      EXPECT_EQ(Row, nullptr) << (C.Key.Ext ? "ext " : "char ") << int(C.Key.Code) << " found " << Row->Name;
    } else {
      ASSERT_NE(Row, nullptr) << C.Name;
      EXPECT_STREQ(Row->Name, C.Name);
      EXPECT_EQ(FindCommandByName(C.Name), Row);
    }
  }
}

// F1..F10 offer 2; the Alt commands that change much of the layer (block,
// global, line tools, open, line and column insert and delete) offer 20.
TEST(CommandTable, SnapshotWeightsFollowTheKeys) {
  const Byte Heavy[] = {ScanAltB, ScanAltG, ScanAltT, ScanAltO, ScanAltN, ScanAltM, ScanAltL, ScanAltK};
  for (const TCommand& C : CommandTable()) {
    const bool FKey = C.Key.Ext && C.Key.Code >= ScanF1 && C.Key.Code <= ScanF10;
    const bool Big = C.Key.Ext && std::find(std::begin(Heavy), std::end(Heavy), C.Key.Code) != std::end(Heavy);
    EXPECT_EQ(C.UndoWeight, FKey ? 2 : Big ? 20 : 0) << C.Name;
  }
}

}  // namespace
