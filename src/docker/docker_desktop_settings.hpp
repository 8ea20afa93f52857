// Docker Desktop's settings file: where it lies, and the one member the
// client sets in it.
#pragma once

#include <string>

// "settings.json" in Docker Desktop's settings folder under the profile
// folder `home` when that file exists, else "settings-store.json" there (which
// need not exist). Never fails.
std::string docker_settings_path(const std::string& home);

// Sets "openUIOnStartupDisabled" to true in the settings file, writing the
// whole object back pretty-printed with sorted keys. Best effort: a file that
// is missing, unreadable, not a JSON object or not writable is left as it is.
// The new content replaces the old atomically.
void configure_docker_settings(const std::string& home);
