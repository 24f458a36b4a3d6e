// A point inside the settings file's write where tests step in, to change
// what is under the name after it has been checked. The program never sets
// it; only tests include this header.
#pragma once

#include <functional>
#include <string>

// Runs once the name has been checked and before the new text is written
// under it. An empty function (the default) does nothing.
void SetIniWriteCheckedSeam(std::function<void(const std::string& FileName)> Seam);
