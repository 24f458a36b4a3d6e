// Joining of CP437 box-drawing characters: each of the 40 box characters
// (179 to 218) is described by a four-letter junction code, one letter per
// arm in the order Up, Right, Down, Left: "S" single line, "D" double line,
// "N" no line. The empty code stands for a character that is no box
// character. Line mode joins the piece it draws with the cell's character so
// that turns become corners and crossings junctions.
#pragma once

#include <string>
#include <string_view>

// The junction code of Ch; empty for a character that is no box character.
std::string BoxCharToCode(char Ch);

// The box character whose code is Code; also 196 for a code beginning
// "NSN" and 205 for one beginning "NDN". 0 when no character has the code.
char CodeToBoxChar(std::string_view Code);

// Joins the code of the piece drawn (New) with the code already in the cell
// (Old): every arm of either, New's line style winning on each axis where
// the two disagree. Empty when New is empty; New when Old is empty.
std::string MergeBoxCodes(std::string_view Old, std::string_view New);

// The box character that carries the lines of Old and New, New's style
// winning. When New is no box character there is nothing to join and New
// itself is the result. The column and row take no part.
char MergeBoxChars(int X, int Y, char Old, char New);
