#include "docker/job_containers.hpp"

namespace docker {

bool is_job_container_name(std::string_view listed_name) {
  return listed_name.starts_with('/') && listed_name.substr(1).starts_with(job_name_prefix);
}

std::string job_name_pattern() {
  // The prefix's word without its "-".
  return std::string(job_name_prefix.substr(0, job_name_prefix.size() - 1)) + "*";
}

}  // namespace docker
