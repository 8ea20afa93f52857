#include "system_info/system_info.hpp"

std::shared_ptr<SystemInfo> SystemInfo::make() { return std::make_shared<SystemInfo>(); }
