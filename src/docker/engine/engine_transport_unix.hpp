// The engine's unix socket, with Beast's per-operation time limit.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/basic_stream.hpp>

namespace docker {

using engine_executor = boost::asio::as_tuple_t<
    boost::asio::use_awaitable_t<>>::executor_with_default<boost::asio::any_io_executor>;
using engine_stream =
    boost::beast::basic_stream<boost::asio::local::stream_protocol, engine_executor>;

}  // namespace docker
