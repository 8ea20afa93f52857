// The members of basic_container_output, for the files that instantiate it
// with a stream: container_output.cpp for the engine's connection.
#pragma once

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "docker/engine/attach_frames.hpp"
#include "docker/engine/container_output.hpp"
#include "docker/engine/engine_errors.hpp"
#include "shell/core/background_task.hpp"

namespace docker {

namespace container_output_sizes {

inline constexpr std::size_t read_size = 64 * 1024;
// Items read ahead of the monitor.
inline constexpr std::size_t channel_capacity = 64;

}  // namespace container_output_sizes

template <class Stream>
basic_container_output<Stream>::basic_container_output(boost::asio::any_io_executor executor,
                                                       Stream stream,
                                                       boost::beast::flat_buffer buffered)
    : m_stream(std::move(stream)),
      m_buffered(std::move(buffered)),
      m_items(executor, container_output_sizes::channel_capacity) {}

template <class Stream>
std::shared_ptr<basic_container_output<Stream>> basic_container_output<Stream>::start(
    boost::asio::any_io_executor executor, Stream stream, boost::beast::flat_buffer buffered) {
  auto output =
      std::make_shared<basic_container_output>(executor, std::move(stream), std::move(buffered));
  // A reader that fails ends the output: the monitor sees its end.
  shell::start_background_task(executor, "reading the container's output", read_frames(output),
                               [output](std::exception_ptr error) {
                                 if (error) output->close();
                               });
  return output;
}

template <class Stream>
void basic_container_output<Stream>::close() {
  // Closing a channel settles only the receivers that wait; a reader that
  // waits for room in a full channel is settled by the cancel, or it would
  // wait for ever and hold its output and the executor's work.
  m_items.close();
  m_items.cancel();
  m_stream.close();
}

template <class Stream>
boost::asio::awaitable<bool> basic_container_output<Stream>::send(output_item& item) {
  auto [ec] = co_await m_items.async_send(boost::system::error_code{}, std::move(item),
                                          boost::asio::as_tuple(boost::asio::use_awaitable));
  co_return !ec;
}

template <class Stream>
boost::asio::awaitable<void> basic_container_output<Stream>::end_with(std::string_view error_text) {
  output_item failure{output_item::kind::error, std::string(error_text)};
  output_item end;
  if (!failure.bytes.empty() && !co_await send(failure)) co_return;
  co_await send(end);
}

template <class Stream>
boost::asio::awaitable<void> basic_container_output<Stream>::read_frames(
    std::shared_ptr<basic_container_output> self) {
  auto& buffer = self->m_buffered;
  for (;;) {
    auto data = buffer.cdata();
    std::string_view buffered(static_cast<const char*>(data.data()), data.size());
    frame_scan scan = scan_frame(buffered);
    if (scan.found == frame_scan::state::frame) {
      output_item chunk{output_item::kind::chunk, std::string(scan.payload), scan.stream};
      buffer.consume(scan.consumed);
      if (!co_await self->send(chunk)) co_return;
      continue;
    }
    if (scan.found == frame_scan::state::malformed) {
      co_await self->end_with("Malformed frame header in the container's output stream");
      co_return;
    }
    auto [ec, read] =
        co_await self->m_stream.async_read_some(buffer.prepare(container_output_sizes::read_size));
    buffer.commit(read);
    if (!ec) continue;
    if (!self->m_items.is_open()) co_return;
    std::string error_text;
    if (ec != boost::asio::error::eof) {
      error_text = transport_error_text(ec);
    } else if (buffer.size() != 0) {
      error_text = "The container's output stream ended inside a frame";
    }
    co_await self->end_with(error_text);
    co_return;
  }
}

}  // namespace docker
