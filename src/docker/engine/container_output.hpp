// The attach output of one job container as a stream of items: each frame's
// payload, a transport error, and the end. A reader task fills the channel;
// after the first error the stream ends, so a failing connection is never
// read again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/experimental/channel.hpp>
#include <boost/beast/core/flat_buffer.hpp>

#include "docker/engine/engine_transport.hpp"

namespace docker {

struct output_item {
  enum class kind { chunk, error, end } what = kind::end;
  std::string bytes;  // a chunk's payload, or the error text
  // A chunk's stream: 0 standard input, 1 standard output, 2 standard error,
  // 3 the engine's own text.
  std::uint8_t stream = 1;
};

// Over any Asio stream whose operations complete with error-code tuples by
// default and that can be closed; the client's is the engine's connection
// (container_output below).
template <class Stream>
class basic_container_output {
 public:
  using channel = boost::asio::experimental::channel<void(boost::system::error_code, output_item)>;

  // Starts the reader on `executor`, which must be a strand: the reader, the
  // channel's receiver and close() share it. `buffered` holds what arrived
  // before the stream was handed over.
  static std::shared_ptr<basic_container_output> start(boost::asio::any_io_executor executor,
                                                       Stream stream,
                                                       boost::beast::flat_buffer buffered);

  basic_container_output(boost::asio::any_io_executor executor, Stream stream,
                         boost::beast::flat_buffer buffered);

  channel& items() { return m_items; }
  // Closes the connection and the channel; the reader ends.
  void close();

 private:
  static boost::asio::awaitable<void> read_frames(std::shared_ptr<basic_container_output> self);
  // Moves the item into the channel; false once the channel is closed.
  boost::asio::awaitable<bool> send(output_item& item);
  // Sends the error (unless the text is empty), then the end.
  boost::asio::awaitable<void> end_with(std::string_view error_text);

  Stream m_stream;
  boost::beast::flat_buffer m_buffered;
  channel m_items;
};

using container_output = basic_container_output<engine_stream>;
extern template class basic_container_output<engine_stream>;

}  // namespace docker
