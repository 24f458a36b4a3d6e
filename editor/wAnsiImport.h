// The ANSI document import: an ANSI file opened as a document. Up to 25
// rendered lines go into the current layer; a taller picture, when the user
// agrees, 25 lines a layer from layer 1 on, adding layers as needed.
#pragma once

#include <string>

#include "wANSI.h"

// Renders the file and reads its SAUCE record into Sauce (setting
// HasSauce), both from one read of the file. False, with nothing changed,
// when the file does not exist, is no regular file or cannot be read.
bool LoadAnsiDocument(const std::string& FileName, RecSauceInfo& Sauce);
