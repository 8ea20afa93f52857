// The byte stream to the local Docker Engine. Each platform's transport file
// defines, in namespace docker:
//   engine_stream                 an Asio stream whose operations complete
//                                 with error-code tuples by default
//   default_engine_host()         the local engine's address
//   open_engine_stream(host)      a connected stream, or the connection error
//   limit_time(stream, duration)  later operations fail with the time-out
//                                 once the duration has passed
//   clear_time_limit(stream)
#pragma once

#ifdef _WIN32
#include "docker/engine_transport_windows.hpp"
#else
#include "docker/engine_transport_unix.hpp"
#endif
