// What the clean-up after a pull may remove: older tags of the pulled
// repository, and the containers that stand in the way of a forced removal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// The tags among `repo_tags`, in their order, of the same repository as the
// pulled `image` but another tag. The repository ends at the last colon after
// the last "/", so "127.0.0.1:5000/models/a:2" has "127.0.0.1:5000/models/a".
// A pulled reference without a tag or pinned by a digest has no older tags.
std::vector<std::string> older_tags(const std::vector<std::string>& repo_tags,
                                    std::string_view image);

// The tags between square brackets, each quoted, separated by ", ".
std::string quoted_tag_list(const std::vector<std::string>& tags);

// Whether a forced removal may take this container (an engine container
// summary) with it: one of the client's own job containers, first name
// "/mervane-...", that is not running (created, exited or dead).
bool is_removable_job_container(const nlohmann::json& summary);
