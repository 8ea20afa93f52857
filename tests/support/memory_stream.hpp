// A byte stream in memory with the Asio stream requirements the engine's
// connection meets (AsyncReadStream and AsyncWriteStream, operations that
// complete with error-code tuples by default, close(), and basic_stream's
// expires_after/expires_never), so the client's stream readers run over it
// without sockets. Reads hand out the input in the given chunk sizes, then
// end of file; writes are kept. Every operation completes through the
// executor, never inside its initiation, as a socket's do.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>

#include "docker/engine/engine_transport.hpp"

namespace test_support {

class memory_stream {
 public:
  using executor_type = docker::engine_executor;

  memory_stream(executor_type executor, std::string_view input, std::vector<std::size_t> sizes)
      : m_executor(std::move(executor)), m_input(input), m_sizes(std::move(sizes)) {}

  executor_type get_executor() const { return m_executor; }

  template <class Buffers, class Token = boost::asio::default_completion_token_t<executor_type>>
  auto async_read_some(const Buffers& buffers, Token&& token = Token()) {
    return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
        [this](auto handler, const Buffers& buffers) {
          boost::system::error_code ec;
          std::size_t n = 0;
          if (m_closed) {
            ec = boost::asio::error::operation_aborted;
          } else if (boost::asio::buffer_size(buffers) == 0) {
          } else if (m_input.empty()) {
            ec = boost::asio::error::eof;
          } else {
            std::size_t chunk = m_input.size();
            if (!m_sizes.empty()) {
              chunk = std::min(chunk, m_sizes[m_next]);
              m_next = (m_next + 1) % m_sizes.size();
            }
            n = boost::asio::buffer_copy(buffers, boost::asio::buffer(m_input.data(), chunk));
            m_input.remove_prefix(n);
          }
          complete(std::move(handler), ec, n);
        },
        token, buffers);
  }

  template <class Buffers, class Token = boost::asio::default_completion_token_t<executor_type>>
  auto async_write_some(const Buffers& buffers, Token&& token = Token()) {
    return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
        [this](auto handler, const Buffers& buffers) {
          boost::system::error_code ec;
          std::size_t n = 0;
          if (m_closed) {
            ec = boost::asio::error::operation_aborted;
          } else {
            n = boost::asio::buffer_size(buffers);
            const std::size_t at = m_written.size();
            m_written.resize(at + n);
            boost::asio::buffer_copy(boost::asio::buffer(m_written.data() + at, n), buffers);
          }
          complete(std::move(handler), ec, n);
        },
        token, buffers);
  }

  void close() { m_closed = true; }
  void expires_after(std::chrono::nanoseconds) {}
  void expires_never() {}

  const std::string& written() const { return m_written; }

 private:
  template <class Handler>
  void complete(Handler handler, boost::system::error_code ec, std::size_t n) {
    auto executor = boost::asio::get_associated_executor(handler, m_executor);
    boost::asio::post(
        executor, [handler = std::move(handler), ec, n]() mutable { std::move(handler)(ec, n); });
  }

  executor_type m_executor;
  std::string_view m_input;
  std::vector<std::size_t> m_sizes;
  std::size_t m_next = 0;
  bool m_closed = false;
  std::string m_written;
};

}  // namespace test_support
