// The raw attach stream of a job container as the engine sends it (8-byte
// frame headers and payloads), read by the container's output reader over a
// real local socket pair, then cut into lines as the monitor cuts them.
// Input: byte 0 holds how many chunk sizes follow (low 3 bits) and how many
// stream bytes arrived behind the answer's head (high 5 bits); then the chunk
// sizes; then the stream. The oracle: the items equal those of a reference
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
#include <nlohmann/json.hpp>

#include "docker/container_output.hpp"
#include "docker/output_lines.hpp"
#include "utf8_lossy.hpp"

namespace {

namespace net = boost::asio;
using docker::output_item;

// Turns of the event loop a writer waits for the reader to take a chunk.
constexpr int drain_turns = 64;

std::vector<output_item> reference_items(std::string_view stream) {
  std::vector<output_item> items;
  auto end_with = [&](std::string text) {
    items.push_back({output_item::kind::error, std::move(text)});
    items.push_back({});
  };
  for (;;) {
    if (stream.empty()) {
      items.push_back({});
      return items;
    }
    if (stream.size() < 8) {
      end_with("The container's output stream ended inside a frame");
      return items;
    }
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(stream[i]); };
    if (byte(0) > 3 || byte(1) != 0 || byte(2) != 0 || byte(3) != 0) {
      end_with("Malformed frame header in the container's output stream");
      return items;
    }
    const std::uint64_t length = (std::uint64_t{byte(4)} << 24) | (std::uint64_t{byte(5)} << 16) |
                                 (std::uint64_t{byte(6)} << 8) | std::uint64_t{byte(7)};
    if (stream.size() - 8 < length) {
      end_with("The container's output stream ended inside a frame");
      return items;
    }
    items.push_back({output_item::kind::chunk, std::string(stream.substr(8, length))});
    stream.remove_prefix(8 + length);
  }
}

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
    auto [ec, written] = co_await net::async_write(
        writer, net::buffer(bytes.data(), size), net::as_tuple(net::use_awaitable));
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

  docker::raw_engine_stream raw{std::move(reader), {}};
  auto room = raw.buffered.prepare(head_rest.size());
  std::copy(head_rest.begin(), head_rest.end(), static_cast<char*>(room.data()));
  raw.buffered.commit(head_rest.size());

  std::vector<output_item> items;
  bool finished = false;
  auto output = docker::container_output::start(io.get_executor(), std::move(raw));
  net::co_spawn(io, collect(output, items, finished), net::detached);
  net::co_spawn(io, write_chunks(writer, reader_fd, socket_bytes, sizes, finished), net::detached);
  io.run();
  return items;
}

bool same(const std::vector<output_item>& a, const std::vector<output_item>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].what != b[i].what || a[i].bytes != b[i].bytes) return false;
  }
  return true;
}

// The JSON writer refuses text that is not UTF-8.
bool valid_utf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

void check_lines(const std::string& payload) {
  const std::string text = utf8_lossy(payload);
  if (!valid_utf8(text) || utf8_lossy(text) != text) std::abort();
  if (valid_utf8(payload) && text != payload) std::abort();
  const auto lines = docker::split_at_line_feeds(text);
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find('\n') != std::string_view::npos) std::abort();
    if (i != 0) joined += '\n';
    joined += lines[i];
  }
  if (joined != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t size_count = data[0] & 7;
  std::size_t head_rest = data[0] >> 3;
  if (input.size() < 1 + size_count) return 0;
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < size_count; ++i) sizes.push_back(1 + std::size_t{data[1 + i]});
  const std::string_view stream = input.substr(1 + size_count);
  head_rest = std::min(head_rest, stream.size());

  const auto expected = reference_items(stream);
  const auto whole = read_stream({}, stream, {});
  if (!same(whole, expected)) std::abort();
  const auto chunked = read_stream(stream.substr(0, head_rest), stream.substr(head_rest), sizes);
  if (!same(chunked, expected)) std::abort();

  for (const auto& item : expected) {
    if (item.what == output_item::kind::chunk) check_lines(item.bytes);
  }
  return 0;
}
