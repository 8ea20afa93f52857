// The release text that identifies this build in crash and error reports.
#pragma once

#include <string>

namespace report {

// "zeva-ai@" followed by the version; computed once, on the first call, even
// when several threads ask at the same time.
const std::string& release_name();

}  // namespace report
