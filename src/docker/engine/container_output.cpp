#include "docker/engine/container_output.hpp"

#include "docker/engine/container_output_members.hpp"

namespace docker {

template class basic_container_output<engine_stream>;

}  // namespace docker
