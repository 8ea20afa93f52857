// The Windows readers of the system facts.
#pragma once

#include <memory>

#include "system_info/sources.hpp"

std::unique_ptr<memory_source> windows_memory();
std::unique_ptr<processor_source> windows_processors();
std::unique_ptr<disk_source> windows_disks();
std::unique_ptr<network_source> windows_network();
std::unique_ptr<display_adapter_source> windows_display_adapters();
std::unique_ptr<nvml_source> windows_nvml();
