// Runs one blocking call, an HTTP transfer, on a thread of its own and
// resumes the awaiting coroutine on its executor with the call's value.
// Blocking transfers go here, never onto the worker pool: a silent server
// would hold a worker until the transfer's time-outs, and a fixed set of
// transfer threads could be used up by as many silent servers.
//
// A call counts as outstanding work of its pool from its start, and the
// pool's shutdown waits for the calls still running (each ends within its
// own time-outs) before it destroys the work that is left, so no thread ever
// posts into a pool that is gone.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/execution/context.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/query.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "result.hpp"

namespace transfer {

// The blocking calls of one execution context that still run. The context's
// shutdown waits for them; it runs before the scheduler's, which was made
// first, so their last posts are queued and then destroyed with the rest.
class blocking_calls : public boost::asio::execution_context::service {
 public:
  using key_type = blocking_calls;
  static inline boost::asio::execution_context::id id;

  explicit blocking_calls(boost::asio::execution_context& context) : service(context) {}

  void enter() {
    std::lock_guard lock(m_mutex);
    ++m_running;
  }
  void leave() {
    std::lock_guard lock(m_mutex);
    if (--m_running == 0) m_idle.notify_all();
  }

 private:
  void shutdown() override {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_running == 0; });
  }

  std::mutex m_mutex;
  std::condition_variable m_idle;
  std::size_t m_running = 0;
};

// T is a result: when no thread can be started, the call fails with
// "Failed to send request: " and the system's reason; a call that throws is
// logged and fails with "Failed to send request: " and the exception's text.
// Not a coroutine itself: the awaitable that async_initiate makes holds the
// work until the awaiting coroutine starts it.
template <class T, class Work>
boost::asio::awaitable<T> on_own_thread(Work work) {
  auto start = [](auto handler, Work work) {
    auto executor = boost::asio::prefer(boost::asio::get_associated_executor(handler),
                                        boost::asio::execution::outstanding_work.tracked);
    struct job {
      decltype(handler) resume;
      Work work;
      decltype(executor) tracked;
    };
    auto& calls = boost::asio::use_service<blocking_calls>(
        boost::asio::query(executor, boost::asio::execution::context));
    auto state = std::make_shared<job>(job{std::move(handler), std::move(work), executor});
    auto finish = [](std::shared_ptr<job> state, T value) {
      auto on = state->tracked;
      boost::asio::post(on, [state = std::move(state), value = std::move(value)]() mutable {
        std::move(state->resume)(std::move(value));
      });
    };
    auto run = [](job& state) {
      try {
        return T(state.work());
      } catch (const std::exception& error) {
        std::cerr << "a transfer failed: " << error.what() << std::endl;
        return T(fail(std::string("Failed to send request: ") + error.what()));
      } catch (...) {
        std::cerr << "a transfer failed" << std::endl;
        return T(fail("Failed to send request: unknown error"));
      }
    };
    calls.enter();
    try {
      std::thread([state, finish, run, &calls]() mutable {
        T value = run(*state);
        // This thread lets go of the call before it leaves the count.
        finish(std::move(state), std::move(value));
        calls.leave();
      }).detach();
    } catch (const std::system_error& error) {
      finish(state, T(fail(std::string("Failed to send request: ") + error.what())));
      calls.leave();
    }
  };
  return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void(T)>(
      start, boost::asio::use_awaitable, std::move(work));
}

}  // namespace transfer
