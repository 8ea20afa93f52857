// The raw attach stream of a job container (8-byte frame headers and
// payloads), read by the container's output reader over a stream in memory
// that hands out the input's chunks, then cut into lines as the monitor cuts
// them. The same reader and oracle as attach_stream, without the sockets, so
// it runs many times faster. Input as attach_stream_oracle.hpp reads it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "attach_stream_oracle.hpp"
#include "docker/engine/container_output_members.hpp"
#include "memory_stream.hpp"

namespace docker {
template class basic_container_output<test_support::memory_stream>;
}  // namespace docker

namespace {

namespace net = boost::asio;
using docker::output_item;
using memory_output = docker::basic_container_output<test_support::memory_stream>;

net::awaitable<void> collect(std::shared_ptr<memory_output> output,
                             std::vector<output_item>& items) {
  for (;;) {
    auto [ec, item] = co_await output->items().async_receive(net::as_tuple(net::use_awaitable));
    if (ec) break;
    const bool end = item.what == output_item::kind::end;
    items.push_back(std::move(item));
    if (end) break;
  }
  output->close();
}

std::vector<output_item> read_stream(std::string_view head_rest, std::string_view stream_bytes,
                                     const std::vector<std::size_t>& sizes) {
  static net::io_context io;
  io.restart();
  test_support::memory_stream stream(docker::engine_executor(io.get_executor()), stream_bytes,
                                     sizes);
  boost::beast::flat_buffer buffered;
  auto room = buffered.prepare(head_rest.size());
  std::copy(head_rest.begin(), head_rest.end(), static_cast<char*>(room.data()));
  buffered.commit(head_rest.size());

  std::vector<output_item> items;
  auto output = memory_output::start(io.get_executor(), std::move(stream), std::move(buffered));
  net::co_spawn(io, collect(output, items), net::detached);
  io.run();
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto input = attach_oracle::decode(data, size);
  if (input) attach_oracle::check(*input, read_stream);
  return 0;
}
