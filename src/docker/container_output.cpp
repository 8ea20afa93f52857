#include "docker/container_output.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/error.hpp>

#include "docker/attach_frames.hpp"
#include "docker/engine_errors.hpp"

namespace docker {

namespace net = boost::asio;

namespace {

constexpr std::size_t read_size = 64 * 1024;
// Items read ahead of the monitor.
constexpr std::size_t channel_capacity = 64;

}  // namespace

container_output::container_output(net::any_io_executor executor, raw_engine_stream stream)
    : m_stream(std::move(stream)), m_items(executor, channel_capacity) {}

std::shared_ptr<container_output> container_output::start(net::any_io_executor executor,
                                                          raw_engine_stream stream) {
  auto output = std::make_shared<container_output>(executor, std::move(stream));
  net::co_spawn(executor, read_frames(output), net::detached);
  return output;
}

void container_output::close() {
  m_items.close();
  m_stream.stream.close();
}

net::awaitable<bool> container_output::send(output_item& item) {
  auto [ec] = co_await m_items.async_send(boost::system::error_code{}, std::move(item),
                                          net::as_tuple(net::use_awaitable));
  co_return !ec;
}

net::awaitable<void> container_output::end_with(std::string_view error_text) {
  output_item failure{output_item::kind::error, std::string(error_text)};
  output_item end;
  if (!failure.bytes.empty() && !co_await send(failure)) co_return;
  co_await send(end);
}

net::awaitable<void> container_output::read_frames(std::shared_ptr<container_output> self) {
  auto& buffer = self->m_stream.buffered;
  for (;;) {
    auto data = buffer.cdata();
    std::string_view buffered(static_cast<const char*>(data.data()), data.size());
    frame_scan scan = scan_frame(buffered);
    if (scan.found == frame_scan::state::frame) {
      output_item chunk{output_item::kind::chunk, std::string(scan.payload)};
      buffer.consume(scan.consumed);
      if (!co_await self->send(chunk)) co_return;
      continue;
    }
    if (scan.found == frame_scan::state::malformed) {
      co_await self->end_with("Malformed frame header in the container's output stream");
      co_return;
    }
    auto [ec, read] = co_await self->m_stream.stream.async_read_some(buffer.prepare(read_size));
    buffer.commit(read);
    if (!ec) continue;
    if (!self->m_items.is_open()) co_return;
    std::string error_text;
    if (ec != net::error::eof) {
      error_text = transport_error_text(ec);
    } else if (buffer.size() != 0) {
      error_text = "The container's output stream ended inside a frame";
    }
    co_await self->end_with(error_text);
    co_return;
  }
}

}  // namespace docker
