// The few entry points of the NVIDIA management library that the GPU facts
// use, called through a lookup of the loaded library's symbols.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "system_info/sources.hpp"

// The address of an exported function by name, or nullptr.
using nvml_symbol_lookup = std::function<void*(const char* name)>;

// Starts the library, reads every device it counts and stops it again.
// Nothing when "nvmlInit_v2" is missing or fails.
std::optional<std::vector<nvml_device>> read_nvml_devices(const nvml_symbol_lookup& find);
