// The engine's Windows named pipe ("npipe:////./pipe/docker_engine"), with a
// timer that cancels the pipe's operations once the time limit has passed.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/windows/stream_handle.hpp>
#include <boost/beast/core/error.hpp>

#include "result.hpp"

namespace docker {

using engine_executor = boost::asio::as_tuple_t<
    boost::asio::use_awaitable_t<>>::executor_with_default<boost::asio::any_io_executor>;

// A pipe whose reads and writes end with beast::error::timeout once the
// limit set by limit_time() has passed.
class engine_stream {
 public:
  using executor_type = engine_executor;

  explicit engine_stream(boost::asio::windows::stream_handle pipe);

  executor_type get_executor() { return m_state->pipe.get_executor(); }
  void close();

  template <class Buffers, class Token = boost::asio::default_completion_token_t<executor_type>>
  auto async_read_some(const Buffers& buffers, Token&& token = {}) {
    return m_state->pipe.async_read_some(buffers, timed(std::forward<Token>(token)));
  }
  template <class Buffers, class Token = boost::asio::default_completion_token_t<executor_type>>
  auto async_write_some(const Buffers& buffers, Token&& token = {}) {
    return m_state->pipe.async_write_some(buffers, timed(std::forward<Token>(token)));
  }

  void expires_after(std::chrono::nanoseconds limit);
  void expires_never();

 private:
  struct state {
    explicit state(boost::asio::windows::stream_handle p)
        : pipe(std::move(p)), timer(pipe.get_executor()) {}
    boost::asio::windows::stream_handle pipe;
    boost::asio::steady_timer timer;
    bool timed_out = false;
  };

  // Turns the cancellation that the timer caused into the time-out error.
  template <class Token>
  auto timed(Token&& token) {
    return boost::asio::deferred([s = m_state](boost::system::error_code ec, std::size_t n) {
      if (s->timed_out && ec == boost::asio::error::operation_aborted) {
        ec = boost::beast::error::timeout;
      }
      return boost::asio::deferred.values(ec, n);
    })(std::forward<Token>(token));
  }

  std::shared_ptr<state> m_state;
};

}  // namespace docker
