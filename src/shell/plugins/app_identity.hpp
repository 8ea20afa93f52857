// The application's identity as its plug-ins use it.
#pragma once

#include <string_view>

namespace shell::plugins {

inline constexpr std::string_view product_name = "Zeva AI";
inline constexpr std::string_view app_version = "0.2.2";
inline constexpr std::string_view app_identifier = "com.mervane.zevai.desktop";
// The "deep-link" section: {"desktop": {"schemes": ["zeva-ai-desktop"]}}.
inline constexpr std::string_view deep_link_scheme = "zeva-ai-desktop";
// Appended to the UPDATE_HOST setting.
inline constexpr std::string_view update_manifest_path = "/zeva-desktop/production/windows/version.json";

}  // namespace shell::plugins
