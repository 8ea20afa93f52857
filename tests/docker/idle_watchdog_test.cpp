// The idle watchdog over a stream in memory: bytes that keep coming within
// the limit keep the stream open however long the run; a silence of the
// limit closes it; once stopped, it touches the stream no more.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "docker/engine/idle_watchdog.hpp"
#include "memory_stream.hpp"

namespace {

namespace net = boost::asio;
using namespace std::chrono_literals;
using watchdog = docker::idle_watchdog<test_support::memory_stream>;

// Whether a read of `stream` now fails as on a closed stream.
bool closed(net::io_context& io, test_support::memory_stream& stream) {
  char byte = 0;
  boost::system::error_code got;
  stream.async_read_some(net::buffer(&byte, 1),
                         [&](boost::system::error_code ec, std::size_t) { got = ec; });
  io.restart();
  io.run();
  return got == net::error::operation_aborted;
}

// Runs `io` for `span`, calling `each` every `step` meanwhile.
template <class Each>
void run_for(net::io_context& io, std::chrono::milliseconds span, std::chrono::milliseconds step,
             Each each) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    io.restart();
    io.run_for(step);
    each();
  }
}

TEST(IdleWatchdog, BytesWithinTheLimitKeepTheStreamOpenPastIt) {
  net::io_context io;
  test_support::memory_stream stream(docker::engine_executor(io.get_executor()), "input", {});
  watchdog idle(stream, 200ms);
  run_for(io, 800ms, 40ms, [&] { idle.progressed(); });
  EXPECT_FALSE(idle.fired());
  EXPECT_FALSE(closed(io, stream));
}

TEST(IdleWatchdog, ASilenceOfTheLimitClosesTheStream) {
  net::io_context io;
  test_support::memory_stream stream(docker::engine_executor(io.get_executor()), "input", {});
  const auto started = std::chrono::steady_clock::now();
  watchdog idle(stream, 100ms);
  run_for(io, 200ms, 40ms, [&] { idle.progressed(); });
  io.restart();
  io.run_for(2s);
  EXPECT_TRUE(idle.fired());
  EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
  EXPECT_TRUE(closed(io, stream));
}

TEST(IdleWatchdog, OnceStoppedItLeavesTheStreamAlone) {
  net::io_context io;
  test_support::memory_stream stream(docker::engine_executor(io.get_executor()), "input", {});
  { watchdog idle(stream, 50ms); }
  io.restart();
  io.run_for(300ms);
  EXPECT_FALSE(closed(io, stream));
}

}  // namespace
