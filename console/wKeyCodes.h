// The key codes the program reads: the character codes of the control keys
// and the PC scan codes that follow a 0 byte for the extended keys (Alt
// letters and digits, function keys, cursor and editing keys). Every unit
// that looks at a key names it from here.
#pragma once

#include "wTypes.h"

// ---- character codes --------------------------------------------------------
constexpr Byte KeyCtrlA = 1;
constexpr Byte KeyCtrlC = 3;
constexpr Byte KeyBackspace = 8;  // DEL (127) arrives as Backspace too
constexpr Byte KeyTab = 9;
constexpr Byte KeyLineFeed = 10;
constexpr Byte KeyEnter = 13;
constexpr Byte KeyCtrlY = 25;
constexpr Byte KeyCtrlZ = 26;
constexpr Byte KeyEsc = 27;
constexpr Byte KeyFirstPrintable = 32;
constexpr Byte KeyLastPrintable = 126;
constexpr Byte KeyDel = 127;

// ---- scan codes of the extended keys ----------------------------------------
// Alt with a letter.
constexpr Byte ScanAltQ = 16, ScanAltW = 17, ScanAltE = 18, ScanAltR = 19, ScanAltT = 20,
               ScanAltY = 21, ScanAltU = 22, ScanAltI = 23, ScanAltO = 24, ScanAltP = 25;
constexpr Byte ScanAltA = 30, ScanAltS = 31, ScanAltD = 32, ScanAltF = 33, ScanAltG = 34,
               ScanAltH = 35, ScanAltJ = 36, ScanAltK = 37, ScanAltL = 38;
constexpr Byte ScanAltZ = 44, ScanAltX = 45, ScanAltC = 46, ScanAltV = 47, ScanAltB = 48,
               ScanAltN = 49, ScanAltM = 50;
// Alt with 1..9, 0, "-" and "=".
constexpr Byte ScanAlt1 = 120, ScanAlt0 = 129, ScanAltMinus = 130, ScanAltEquals = 131;
// The undo step: an extended code no terminal sequence is decoded to.
constexpr Byte ScanUndo = 26;

// Function keys: F1..F10 are consecutive, F11 and F12 are not.
constexpr Byte ScanF1 = 59, ScanF2 = 60, ScanF3 = 61, ScanF4 = 62, ScanF5 = 63, ScanF6 = 64,
               ScanF7 = 65, ScanF8 = 66, ScanF9 = 67, ScanF10 = 68;
constexpr Byte ScanF11 = 133, ScanF12 = 134;
// Shift with F3..F7 (the Linux console's F13..F17).
constexpr Byte ScanShiftF3 = 86, ScanShiftF4 = 87, ScanShiftF5 = 88, ScanShiftF6 = 89, ScanShiftF7 = 90;

// Cursor and editing keys.
constexpr Byte ScanHome = 71, ScanUp = 72, ScanPgUp = 73, ScanLeft = 75, ScanRight = 77,
               ScanEnd = 79, ScanDown = 80, ScanPgDn = 81, ScanIns = 82, ScanDel = 83;
constexpr Byte ScanCtrlLeft = 115, ScanCtrlRight = 116;
