// Docker Desktop's pipe lets in the members of its "docker-users" group.
#include "docker/engine_denial.hpp"

engine_denial engine_denial_at(const std::string&) {
  return {engine_denial::kind::group, "docker-users"};
}
