// The Docker Engine's HTTP/1.1 answers, read by our engine client from a real
// local socket. A stand-in engine on an abstract unix socket (no file, only
// this process) answers every request with the input's bytes after byte 0,
// which chooses what asks: (0) a plain call whose body then goes through the
// record readers, (1) the engine's users (ping, image list, registry inspect,
// data root, container clean-up, result download), (2) an upgrade to a raw
// stream. Everything runs inline on one io_context.
// The oracle: the client agrees with a reference parse of the same bytes (a
// success answers the body; an error status answers "Docker responded with
// status code {status}: {message}"; a broken answer fails on the wire) and
// answers no more than was sent; the raw stream carries exactly the bytes
// behind the head; every failure is a non-empty text with its operation's
// prefix; the records the page receives keep the shape's members in order
// and write as JSON that reads back.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/dynamic_body.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <nlohmann/json.hpp>

#include "docker/docker_manager.hpp"
#include "docker/engine/engine_errors.hpp"
#include "docker/engine_info.hpp"
#include "docker/image_engine_reply.hpp"
#include "docker/image_list.hpp"
#include "docker/image_records.hpp"
#include "engine_answer_oracle.hpp"

namespace {

using namespace engine_oracle;
namespace net = boost::asio;
namespace http = boost::beast::http;
using local = net::local::stream_protocol;

// Connections beyond this many in one input are closed unanswered.
constexpr int connection_limit = 16;

struct stand_in_engine {
  net::io_context io;
  local::acceptor acceptor{io};
  std::string host;

  stand_in_engine() {
    const std::string name = std::string(1, '\0') + "zeva-fuzz-engine-" + std::to_string(getpid());
    acceptor.open();
    acceptor.bind(local::endpoint(name));
    acceptor.listen();
    host = "unix://" + name;
  }
};

stand_in_engine& engine() {
  static stand_in_engine e;
  return e;
}

net::awaitable<void> answer_one(local::socket connection, std::string_view answer) {
  boost::beast::flat_buffer buffer;
  http::request<http::string_body> request;
  auto [read_ec, read] =
      co_await http::async_read(connection, buffer, request, net::as_tuple(net::use_awaitable));
  if (read_ec) co_return;
  co_await net::async_write(connection, net::buffer(answer), net::as_tuple(net::use_awaitable));
  boost::system::error_code ignored;
  connection.shutdown(local::socket::shutdown_send, ignored);
}

net::awaitable<void> serve(std::string_view answer) {
  for (int served = 0;; ++served) {
    auto [ec, connection] =
        co_await engine().acceptor.async_accept(net::as_tuple(net::use_awaitable));
    if (ec) co_return;
    if (served < connection_limit) {
      net::co_spawn(engine().io, answer_one(std::move(connection), answer), net::detached);
    }
  }
}

docker::engine_settings settings() {
  return {
      .host = engine().host, .api_version = "1.47", .request_timeout = std::chrono::seconds(10)};
}

net::awaitable<void> plain_call(const reference_answer& ref, std::size_t sent) {
  const docker::engine_client client(settings());
  const docker::engine_request request{.target = "/images/json"};
  auto answer = co_await client.call(request);
  check_call(ref, sent, answer);
  if (answer) check_records(*answer);
}

net::awaitable<void> engine_users(const reference_answer& ref) {
  const DockerManager manager(std::make_shared<docker::engine_client>(settings()));
  const bool body_arrives = ref.complete && is_success(ref.status);

  auto ping = co_await manager.ping();
  // The engine client's own failure: the command adds "Docker is not running: ".
  if (!ping && ping.error().empty()) std::abort();
  if (body_arrives != ping.ok()) std::abort();

  auto images = co_await list_images(manager);
  if (!images && !images.error().starts_with("Failed to list images: ")) std::abort();

  const std::string image = "registry.example/zeva/model:1";
  auto inspect = co_await inspect_registry_image(manager, image);
  if (!inspect && !inspect.error().starts_with("Failed to inspect image: ")) std::abort();

  auto root = co_await engine_data_root(manager);
  if (root) {
    const auto info = nlohmann::json::parse(ref.body, nullptr, false);
    if (!body_arrives || !info.is_object() || info.value("DockerRootDir", "") != *root)
      std::abort();
  }

  auto cleared = co_await manager.remove_all_mervane_containers();
  if (!cleared && !cleared.error().starts_with("Failed to list containers: ")) std::abort();

  const std::string container = "mervane-1", path = "/out/result.json";
  auto file = co_await manager.download_from_container(container, path);
  if (!file && file.error().empty()) std::abort();
  // The download ends once its member is read, so a body cut short behind
  // the member still answers.
  if (file && !(ref.head_complete && is_success(ref.status))) std::abort();
}

net::awaitable<void> upgrade(const reference_answer& ref, std::string_view answer) {
  const docker::engine_client client(settings());
  const docker::engine_request request{.method = http::verb::post,
                                       .target = "/containers/x/attach"};
  auto raw = co_await client.upgrade(request);
  const bool handed_over = ref.head_complete && (ref.status == 101 || is_success(ref.status));
  if (!handed_over) {
    if (raw.ok() || raw.error().empty()) std::abort();
    co_return;
  }
  if (!raw) std::abort();
  auto data = raw->buffered.cdata();
  std::string stream(static_cast<const char*>(data.data()), data.size());
  std::vector<char> piece(4096);
  for (std::size_t reads = 0; reads <= answer.size(); ++reads) {
    auto [ec, got] = co_await raw->stream.async_read_some(net::buffer(piece));
    stream.append(piece.data(), got);
    if (ec) break;
  }
  if (stream != answer.substr(ref.head_size)) std::abort();
}

net::awaitable<void> exercise(std::uint8_t mode, std::string_view answer) {
  const reference_answer ref = parse_reference(answer);
  switch (mode % 3) {
    case 0:
      co_await plain_call(ref, answer.size());
      break;
    case 1:
      co_await engine_users(ref);
      break;
    default:
      co_await upgrade(ref, answer);
      break;
  }
  engine().acceptor.cancel();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view answer(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto& e = engine();
  net::co_spawn(e.io, serve(answer), net::detached);
  net::co_spawn(e.io, exercise(data[0], answer), net::detached);
  e.io.restart();
  e.io.run();
  return 0;
}
