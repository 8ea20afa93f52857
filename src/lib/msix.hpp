// Whether the program runs from a Store (MSIX) installation.
#pragma once

#include <string_view>

// True when the path, lower-cased, contains "\program files\windowsapps".
bool is_msix_path(std::string_view executable_path);

// Looks up the running executable's path afresh on each call; a failed
// lookup answers false.
bool check_is_msix();
