// Durations as the monitoring commentary writes them: "600s", "1.5s",
// "5.001ms", "250µs", "0ns".
#pragma once

#include <chrono>
#include <string>

namespace docker {

// In the largest unit of s, ms, µs and ns that the duration reaches, with the
// fraction below it to nanosecond precision and no trailing zeros.
std::string duration_text(std::chrono::nanoseconds duration);

// A time limit in words: whole minutes as "20 minutes" or "1 minute", any
// other length as duration_text writes it.
std::string limit_text(std::chrono::nanoseconds limit);

}  // namespace docker
