// The raw attach stream of a job container as the engine sends it (8-byte
// frame headers and payloads), read by the container's output reader over a
// real local socket pair, then cut into lines as the monitor cuts them; the
// transport half of attach_stream_memory. Input as attach_stream_oracle.hpp
// reads it. The oracle: the items equal those of a reference
// reading of the whole stream, delivered whole or in the input's chunks; every
// chunk's lines joined with line feeds give its lossy UTF-8 text, which is
// valid UTF-8, idempotent, and the payload itself when that was valid UTF-8.
#include <sys/ioctl.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/local/connect_pair.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include "attach_stream_oracle.hpp"

namespace {

namespace net = boost::asio;
using docker::output_item;

// Turns of the event loop a writer waits for the reader to take a chunk.
constexpr int drain_turns = 64;

std::size_t unread(int fd) {
  int bytes = 0;
  if (::ioctl(fd, FIONREAD, &bytes) != 0) return 0;
  return static_cast<std::size_t>(bytes);
}

// Writes the chunks one by one, each once the reader has taken the last.
net::awaitable<void> write_chunks(net::local::stream_protocol::socket& writer, int reader_fd,
                                  std::string_view bytes, const std::vector<std::size_t>& sizes,
                                  const bool& finished) {
  std::size_t next = 0;
  while (!bytes.empty() && !finished) {
    const std::size_t size = sizes.empty() ? bytes.size() : std::min(bytes.size(), sizes[next]);
    next = sizes.empty() ? 0 : (next + 1) % sizes.size();
    auto [ec, written] = co_await net::async_write(writer, net::buffer(bytes.data(), size),
                                                   net::as_tuple(net::use_awaitable));
    if (ec) break;
    bytes.remove_prefix(size);
    for (int turn = 0; turn < drain_turns && !finished && unread(reader_fd) != 0; ++turn) {
      co_await net::post(writer.get_executor(), net::use_awaitable);
    }
  }
  boost::system::error_code ignored;
  writer.shutdown(net::socket_base::shutdown_send, ignored);
}

net::awaitable<void> collect(std::shared_ptr<docker::container_output> output,
                             std::vector<output_item>& items, bool& finished) {
  for (;;) {
    auto [ec, item] = co_await output->items().async_receive(net::as_tuple(net::use_awaitable));
    if (ec) break;
    const bool end = item.what == output_item::kind::end;
    items.push_back(std::move(item));
    if (end) break;
  }
  output->close();
  finished = true;
}

std::vector<output_item> read_stream(std::string_view head_rest, std::string_view socket_bytes,
                                     const std::vector<std::size_t>& sizes) {
  static net::io_context io;
  io.restart();
  docker::engine_stream reader(docker::engine_executor(io.get_executor()));
  net::local::stream_protocol::socket writer(io);
  net::local::connect_pair(reader.socket(), writer);
  const int reader_fd = reader.socket().native_handle();

  boost::beast::flat_buffer buffered;
  auto room = buffered.prepare(head_rest.size());
  std::copy(head_rest.begin(), head_rest.end(), static_cast<char*>(room.data()));
  buffered.commit(head_rest.size());

  std::vector<output_item> items;
  bool finished = false;
  auto output =
      docker::container_output::start(io.get_executor(), std::move(reader), std::move(buffered));
  net::co_spawn(io, collect(output, items, finished), net::detached);
  net::co_spawn(io, write_chunks(writer, reader_fd, socket_bytes, sizes, finished), net::detached);
  io.run();
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto input = attach_oracle::decode(data, size);
  if (input) attach_oracle::check(*input, read_stream);
  return 0;
}
