// The process-wide NVIDIA flag: set once by the first GPU facts read, read
// when a job container is created.
#pragma once

#include <optional>

// Sets the flag unless it is set already; answers whether this call set it.
bool set_is_nvidia_once(bool value);

// The flag, or nothing while no GPU facts have been read.
std::optional<bool> is_nvidia();
