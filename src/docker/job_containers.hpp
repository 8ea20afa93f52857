// The client's job containers: the page names each "mervane-" followed by the
// job's id.
#pragma once

#include <string>
#include <string_view>

namespace docker {

inline constexpr std::string_view job_name_prefix = "mervane-";

// Whether a name as the engine lists it ("/mervane-...") is a job
// container's.
bool is_job_container_name(std::string_view listed_name);

// The engine's name pattern that selects the job containers, "mervane*". The
// engine's name filter is an unanchored pattern, so what it selects is
// checked with is_job_container_name again.
std::string job_name_pattern();

}  // namespace docker
