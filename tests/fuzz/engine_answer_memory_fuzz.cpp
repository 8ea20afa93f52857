// The Docker Engine's HTTP/1.1 answers read by our engine client's exchange
// (request written, head read, body in pieces) over a stream in memory that
// hands out the input in chunks: the same readers and oracle as
// engine_answer, without the sockets, so it runs many times faster. Byte 0
// chooses what asks (low two bits: (0) a plain call whose body then goes
// through the record readers, (1) the result download, (2) an upgrade to a
// raw stream) and the chunk size (the other bits; 0: all at once); the
// answer follows. Seeds are engine_answer's.
// The oracle: as engine_answer's for a plain call and an upgrade; a download
// answers only after a successful head, always a JSON byte array of at most
// the limit, and when the whole body arrived exactly its archive's first
// member as the tar reader reads it from the reference body.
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

#include "docker/engine/engine_exchange_members.hpp"
#include "docker/result_file.hpp"
#include "engine_answer_oracle.hpp"
#include "first_member_bytes.hpp"
#include "memory_stream.hpp"

namespace docker {
template class basic_engine_body<test_support::memory_stream>;
}  // namespace docker

namespace {

bool same_bytes(const std::string& file, const std::vector<std::uint8_t>& expected) {
  return file.size() == expected.size() &&
         std::equal(file.begin(), file.end(), expected.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

using namespace engine_oracle;
using memory_body = docker::basic_engine_body<test_support::memory_stream>;

// Small, so that a claimed size or sparse holes meet it quickly.
constexpr std::uint64_t result_limit = 1 << 20;

net::io_context& io() {
  static net::io_context context;
  return context;
}

std::unique_ptr<memory_body> body_over(std::string_view answer, std::size_t chunk) {
  std::vector<std::size_t> sizes;
  if (chunk != 0) sizes.push_back(chunk);
  return std::make_unique<memory_body>(
      test_support::memory_stream(docker::engine_executor(io().get_executor()), answer, sizes),
      std::chrono::seconds(10));
}

net::awaitable<void> plain_call(const reference_answer& ref, std::string_view answer,
                                std::size_t chunk) {
  auto body = body_over(answer, chunk);
  const docker::engine_request request{.target = "/images/json"};
  const std::string target = "/v1.47/images/json";
  auto exchanged = co_await docker::exchange_on(*body, target, request, false);
  // The engine's status comes with a failure whenever the engine answered one.
  const bool answered_failure = ref.head_complete && !is_success(ref.status);
  if (!exchanged && exchanged.http_status() != (answered_failure ? ref.status : 0u)) std::abort();
  result<std::string> got = fail(exchanged ? std::string() : exchanged.error());
  if (exchanged) got = co_await body->read_all();
  check_call(ref, answer.size(), got);
  if (got) check_records(*got);
  if (!body->stream().written().starts_with("GET /v1.47/images/json HTTP/1.1\r\n")) std::abort();
}

net::awaitable<void> download(const reference_answer& ref, std::string_view answer,
                              std::size_t chunk) {
  auto body = body_over(answer, chunk);
  const docker::engine_request request{.target = "/containers/mervane-1/archive?path=%2Fout"};
  const std::string target = "/v1.47" + request.target;
  auto exchanged = co_await docker::exchange_on(*body, target, request, false);
  if (!exchanged) {
    if (ref.head_complete && is_success(ref.status)) std::abort();
    co_return;
  }
  if (!ref.head_complete || !is_success(ref.status)) std::abort();
  // Small batches: a megabyte of new memory per input would be most of its
  // time.
  auto file = co_await docker::read_result_file(*body, result_limit, 4096);
  if (!file) {
    if (file.error().empty()) std::abort();
  } else {
    if (file->size() > result_limit) std::abort();
  }
  if (!ref.complete) co_return;
  const auto archive =
      std::span(reinterpret_cast<const std::uint8_t*>(ref.body.data()), ref.body.size());
  auto expected = test_support::first_member_bytes(
      archive, std::max<std::size_t>(archive.size(), 1), result_limit);
  if (expected && expected->size() <= result_limit) {
    if (!file || !same_bytes(*file, *expected)) std::abort();
  }
  if (file && (!expected || !same_bytes(*file, *expected))) std::abort();
}

net::awaitable<void> upgrade(const reference_answer& ref, std::string_view answer,
                             std::size_t chunk) {
  auto body = body_over(answer, chunk);
  const docker::engine_request request{.method = http::verb::post,
                                       .target = "/containers/x/attach"};
  const std::string target = "/v1.47/containers/x/attach";
  auto exchanged = co_await docker::exchange_on(*body, target, request, true);
  const bool handed_over = ref.head_complete && (ref.status == 101 || is_success(ref.status));
  if (!handed_over) {
    if (exchanged) std::abort();
    co_return;
  }
  if (!exchanged) std::abort();
  auto data = body->buffered().cdata();
  std::string stream(static_cast<const char*>(data.data()), data.size());
  std::vector<char> piece(4096);
  for (std::size_t reads = 0; reads <= answer.size(); ++reads) {
    auto [ec, got] = co_await body->stream().async_read_some(net::buffer(piece));
    stream.append(piece.data(), got);
    if (ec) break;
  }
  if (stream != answer.substr(ref.head_size)) std::abort();
}

net::awaitable<void> exercise(std::uint8_t mode, std::string_view answer) {
  const reference_answer ref = parse_reference(answer);
  const std::size_t chunk = mode >> 2;
  switch (mode & 3) {
    case 0:
      co_await plain_call(ref, answer, chunk);
      break;
    case 1:
      co_await download(ref, answer, chunk);
      break;
    default:
      co_await upgrade(ref, answer, chunk);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view answer(reinterpret_cast<const char*>(data) + 1, size - 1);
  bool finished = false;
  net::co_spawn(io(), exercise(data[0], answer), [&](std::exception_ptr e) {
    if (e) std::abort();
    finished = true;
  });
  io().restart();
  io().run();
  if (!finished) std::abort();
  return 0;
}
