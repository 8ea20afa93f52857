/*
 * Opens the named pipe, trying again while it is busy, and gives its stream a timer that cancels
 * pending operations. One deadline covers both the attempts and the stream's first operations. The
 * timer's handler and the stream share one state, so the handler can still run after the stream
 * object has moved or gone.
 */
#include "docker/engine/engine_transport.hpp"

#include <windows.h>

#include "docker/engine/engine_errors.hpp"

namespace docker {

namespace net = boost::asio;

engine_stream::engine_stream(net::windows::stream_handle pipe)
    : m_state(std::make_shared<state>(std::move(pipe))) {}

void engine_stream::close() {
  boost::system::error_code ignored;
  m_state->pipe.close(ignored);
}

void engine_stream::expires_after(std::chrono::nanoseconds limit) {
  m_state->timed_out = false;
  m_state->timer.expires_after(limit);
  // Setting the expiry above cancels an earlier wait, whose handler then gets an error and leaves
  // the pipe alone. The captured pointer keeps the state alive until the handler has run.
  m_state->timer.async_wait([s = m_state](boost::system::error_code ec) {
    if (ec) return;
    // Set before the cancel, so that the aborted operation finds it and reports a time-out instead
    // of a plain cancellation.
    s->timed_out = true;
    s->pipe.cancel(ec);
  });
}

void engine_stream::expires_never() { m_state->timer.cancel(); }

std::string default_engine_host() { return "npipe:////./pipe/docker_engine"; }

net::awaitable<engine_result<engine_stream>> open_engine_stream(std::string host,
                                                                std::chrono::nanoseconds limit) {
  constexpr std::string_view scheme = "npipe://";
  if (!host.starts_with(scheme)) {
    co_return fail("Unsupported Docker host " + host + ": only npipe:// addresses work here");
  }
  // "//./pipe/docker_engine" names the pipe \\.\pipe\docker_engine.
  std::string path = host.substr(scheme.size());
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  auto executor = co_await net::this_coro::executor;
  auto give_up = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Asio's stream_handle needs a handle opened for overlapped operations.
    HANDLE pipe = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) {
      engine_stream stream(net::windows::stream_handle(executor, pipe));
      // The stream gets what is left: with a limit of 10 s and 3 s spent on a busy pipe, about 7
      // s.
      limit_time(stream, give_up - std::chrono::steady_clock::now());
      co_return std::move(stream);
    }
    DWORD error = GetLastError();
    // Only a busy pipe is worth another attempt, 10 ms later; other errors end the loop at once.
    if (error != ERROR_PIPE_BUSY || std::chrono::steady_clock::now() >= give_up) {
      co_return connection_failure(
          host,
          boost::system::error_code(static_cast<int>(error), boost::system::system_category()));
    }
    net::steady_timer pause(executor, std::chrono::milliseconds(10));
    co_await pause.async_wait(net::use_awaitable);
  }
}

}  // namespace docker
