// Who the application is: fixed at build time, read by the context and by
// the plug-ins that start-up registers before the context exists.
#pragma once

namespace app_identity {

inline constexpr const char* product_name = "Zeva AI";
inline constexpr const char* version = "0.2.2";
inline constexpr const char* identifier = "com.mervane.zevai.desktop";

}  // namespace app_identity
