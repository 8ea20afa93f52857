// The engine body's reads over a stream in memory: the same bytes however the
// stream hands them out and however large the room, for each way a body may
// end, and the transport's text when it is cut short or broken.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "docker/engine/engine_exchange_members.hpp"
#include "memory_stream.hpp"

namespace docker {
template class basic_engine_body<test_support::memory_stream>;
}  // namespace docker

namespace {

namespace net = boost::asio;
using memory_body = docker::basic_engine_body<test_support::memory_stream>;

// Bytes that differ from one offset to the next, so a piece out of place shows.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xff);
  return bytes;
}

// `body` in chunks of the given sizes, in turn, the last one shorter.
std::string chunked(const std::string& body, const std::vector<std::size_t>& sizes) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t i = 0; at < body.size(); ++i) {
    const std::size_t n = std::min(sizes[i % sizes.size()], body.size() - at);
    char size_text[32];
    std::snprintf(size_text, sizeof size_text, "%zx\r\n", n);
    out += size_text;
    out.append(body, at, n);
    out += "\r\n";
    at += n;
  }
  return out + "0\r\n\r\n";
}

std::string chunked_answer(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/x-tar\r\nTransfer-Encoding: "
         "chunked\r\n\r\n" +
         chunked(body, {1, 32768, 7, 70000, 512, 3});
}

std::string sized_answer(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string unsized_answer(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body;
}

// How a test reads the body: in pieces (read_some), or by filling rooms of
// one size in turn (read).
struct way {
  std::size_t stream_piece;  // 0: all the input at once
  std::optional<std::size_t> room;
};

// What the body gave, or the failure's text.
struct outcome {
  std::string bytes;
  std::optional<std::string> failure;
};

net::awaitable<void> read_body(std::string answer, way how, outcome& out) {
  std::vector<std::size_t> sizes;
  if (how.stream_piece != 0) sizes.push_back(how.stream_piece);
  auto executor = co_await net::this_coro::executor;
  memory_body body(test_support::memory_stream(docker::engine_executor(executor), answer, sizes),
                   std::chrono::seconds(10));
  const docker::engine_request request{.target = "/containers/x/archive?path=%2Fout"};
  auto exchanged = co_await docker::exchange_on(body, "/v1.47" + request.target, request, false);
  if (!exchanged) {
    out.failure = exchanged.error();
    co_return;
  }
  if (!how.room) {
    auto all = co_await body.read_all();
    if (all)
      out.bytes = *all;
    else
      out.failure = all.error();
    co_return;
  }
  std::vector<char> room(*how.room);
  for (;;) {
    auto got = co_await body.read(room);
    if (!got) {
      out.failure = got.error();
      co_return;
    }
    out.bytes.append(room.data(), *got);
    if (*got < room.size()) co_return;
  }
}

outcome read_answer(const std::string& answer, way how) {
  net::io_context io;
  outcome out;
  net::co_spawn(io, read_body(answer, how, out), net::detached);
  io.run();
  return out;
}

const std::vector<way>& ways() {
  static const std::vector<way> all = {
      {0, std::nullopt}, {13, std::nullopt}, {4096, std::nullopt}, {0, 7},
      {3, 1000},         {512, 65536},       {65536, 1 << 20},     {300000, 1 << 20},
      {0, 1 << 20},      {7, 1 << 20},       {0, 150001},
  };
  return all;
}

TEST(EngineBody, EachWayOfEndingGivesTheWholeBodyHoweverItArrives) {
  const std::string body = pattern(150001);
  for (const auto& answer : {chunked_answer(body), sized_answer(body), unsized_answer(body)}) {
    for (const way& how : ways()) {
      const outcome out = read_answer(answer, how);
      const std::string label = answer.substr(0, answer.find("\r\n\r\n")) + " / piece " +
                                std::to_string(how.stream_piece) + " / room " +
                                (how.room ? std::to_string(*how.room) : "none");
      ASSERT_FALSE(out.failure) << label << ": " << *out.failure;
      EXPECT_TRUE(out.bytes == body) << label << ": " << out.bytes.size() << " bytes";
    }
  }
}

TEST(EngineBody, AnEmptyBodyEndsAtOnce) {
  for (const auto& answer : {chunked_answer(""), sized_answer(""), unsized_answer("")}) {
    for (const way& how : ways()) {
      const outcome out = read_answer(answer, how);
      EXPECT_FALSE(out.failure);
      EXPECT_EQ(out.bytes, "");
    }
  }
}

TEST(EngineBody, ABodyCutShortFailsWithTheTransportText) {
  const std::string body = pattern(100000);
  std::string chunked_cut = chunked_answer(body);
  chunked_cut.resize(chunked_cut.size() - 40000);
  std::string sized_cut = sized_answer(body);
  sized_cut.resize(sized_cut.size() - 1);
  for (const auto& answer : {chunked_cut, sized_cut}) {
    for (const way& how : ways()) {
      const outcome out = read_answer(answer, how);
      ASSERT_TRUE(out.failure);
      EXPECT_EQ(*out.failure, "Docker engine connection failed: partial message");
    }
  }
}

TEST(EngineBody, ABrokenChunkHeaderFailsWithTheTransportText) {
  const std::string answer =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nzz\r\nmore\r\n0\r\n\r\n";
  for (const way& how : ways()) {
    const outcome out = read_answer(answer, how);
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(*out.failure, "Docker engine connection failed: bad chunk");
  }
}

}  // namespace
