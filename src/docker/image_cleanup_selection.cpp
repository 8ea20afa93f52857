#include "docker/image_cleanup_selection.hpp"

#include "docker/image_reference.hpp"
#include "docker/job_containers.hpp"

std::vector<std::string> older_tags(const std::vector<std::string>& repo_tags,
                                    std::string_view image) {
  const image_reference pulled = parse_image_reference(image);
  std::vector<std::string> older;
  if (!pulled.tag || pulled.digest) return older;
  for (const auto& tag : repo_tags) {
    const image_reference listed = parse_image_reference(tag);
    if (listed.repository == pulled.repository && listed.tag && !listed.digest && tag != image) {
      older.push_back(tag);
    }
  }
  return older;
}

std::string quoted_tag_list(const std::vector<std::string>& tags) {
  std::string text = "[";
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (i) text += ", ";
    text += '"' + tags[i] + '"';
  }
  return text + "]";
}

bool is_removable_job_container(const nlohmann::json& summary) {
  auto names = summary.find("Names");
  if (names == summary.end() || !names->is_array() || names->empty() || !(*names)[0].is_string()) {
    return false;
  }
  if (!docker::is_job_container_name((*names)[0].get<std::string>())) return false;
  auto state = summary.find("State");
  if (state == summary.end() || !state->is_string()) return false;
  const std::string s = state->get<std::string>();
  return s == "created" || s == "exited" || s == "dead";
}
