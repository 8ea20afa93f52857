// The engine's unix socket, with Beast's per-operation time limit.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/basic_stream.hpp>

#include "result.hpp"

namespace docker {

using engine_executor =
    boost::asio::as_tuple_t<boost::asio::use_awaitable_t<>>::executor_with_default<
        boost::asio::any_io_executor>;
using engine_stream = boost::beast::basic_stream<boost::asio::local::stream_protocol, engine_executor>;

std::string default_engine_host();

// Connects to "unix://{path}" within `limit`. Run it, and every operation
// under a time limit, on a strand: the stream's timer completes on the
// awaiting coroutine's executor, concurrently with the operation otherwise.
boost::asio::awaitable<result<engine_stream>> open_engine_stream(std::string host,
                                                                 std::chrono::nanoseconds limit);

inline void limit_time(engine_stream& stream, std::chrono::nanoseconds limit) {
  stream.expires_after(limit);
}
inline void clear_time_limit(engine_stream& stream) { stream.expires_never(); }

}  // namespace docker
