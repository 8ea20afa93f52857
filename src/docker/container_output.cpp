/*
 * Instantiates basic_container_output for engine_stream, with the member definitions included
 * here.
 */
#include "docker/container_output.hpp"

#include "docker/container_output_members.hpp"

namespace docker {

template class basic_container_output<engine_stream>;

}  // namespace docker
