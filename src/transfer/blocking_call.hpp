// Runs one blocking call, an HTTP transfer or a credential store call, on a
// thread of its own and resumes the awaiting coroutine on its executor with
// the call's value. Blocking calls go here, never onto the worker pool: a
// silent server would hold a worker until the transfer's time-outs, and a
// fixed set of transfer threads could be used up by as many silent servers.
//
// A call counts as outstanding work of its pool from its start. Its thread is
// owned by the pool's blocking_calls service and joined, never left to end on
// its own: a thread still ending when the process exits would still hold its
// TLS library's per-thread state. At the pool's shutdown (the quit) every call
// still running is asked to abort, and the service waits a bounded time for
// their threads; a call that does not end by then (a credential store waiting
// for the user, say) is cut loose: its awaiting coroutine is destroyed with
// the rest of the pool's work, and its value, when it comes, goes nowhere.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <iostream>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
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
#include "transfer/abort_signal.hpp"

namespace transfer {

// What the service knows of one call: its abort signal, and how to let go of
// its awaiting coroutine when the call is cut loose.
struct blocking_call_base {
  virtual ~blocking_call_base() = default;
  // Destroys the awaiting coroutine's handler unless the call has taken it.
  virtual void release() = 0;
  abort_signal abort;
};

// The blocking calls of one execution context: their threads, joined once
// they end, and the quit's abort.
class blocking_calls : public boost::asio::execution_context::service {
 public:
  using key_type = blocking_calls;
  static inline boost::asio::execution_context::id id;
  // How long the shutdown waits for aborted calls to end.
  static constexpr std::chrono::milliseconds default_abort_wait{1000};

  explicit blocking_calls(boost::asio::execution_context& context)
      : service(context), m_registry(std::make_shared<registry>()) {}

  // Starts `body` on a new thread for `call`; throws std::system_error when
  // no thread can be started. A call started after the quit began is asked
  // to abort at once.
  template <class Body>
  void start(std::shared_ptr<blocking_call_base> call, Body body) {
    reap();
    auto record = std::make_shared<running_call>();
    record->call = call;
    // The thread shares the registry and its own record, never the service:
    // a call cut loose ends after the service is gone.
    std::lock_guard lock(m_registry->mutex);
    record->thread = std::thread([registry = m_registry, record, body = std::move(body)]() mutable {
      body();
      std::lock_guard done(registry->mutex);
      record->done = true;
      registry->changed.notify_all();
    });
    m_registry->running.push_back(record);
    if (m_registry->ending) call->abort.request();
  }

  // Asks every running call to abort and waits up to `wait` for their
  // threads; answers how many were still running then (each cut loose).
  // Later calls are aborted as they start.
  std::size_t end_all(std::chrono::milliseconds wait);

 private:
  struct running_call {
    std::shared_ptr<blocking_call_base> call;
    std::thread thread;
    bool done = false;  // guarded by the registry's mutex
  };
  struct registry {
    std::mutex mutex;
    std::condition_variable changed;
    std::list<std::shared_ptr<running_call>> running;  // guarded by mutex
    bool ending = false;                               // guarded by mutex
  };

  void shutdown() override { end_all(default_abort_wait); }

  // Joins the threads of the calls that have ended.
  void reap() {
    std::list<std::shared_ptr<running_call>> ended;
    {
      std::lock_guard lock(m_registry->mutex);
      for (auto it = m_registry->running.begin(); it != m_registry->running.end();) {
        auto next = std::next(it);
        if ((*it)->done) ended.splice(ended.end(), m_registry->running, it);
        it = next;
      }
    }
    for (auto& r : ended) r->thread.join();
  }

  std::shared_ptr<registry> m_registry;
};

inline std::size_t blocking_calls::end_all(std::chrono::milliseconds wait) {
  std::list<std::shared_ptr<running_call>> calls;
  {
    auto& r = *m_registry;
    std::unique_lock lock(r.mutex);
    r.ending = true;
    for (auto& c : r.running) c->call->abort.request();
    r.changed.wait_for(lock, wait, [&r] {
      for (const auto& c : r.running) {
        if (!c->done) return false;
      }
      return true;
    });
    calls.swap(r.running);
  }
  std::size_t loose = 0;
  for (auto& c : calls) {
    bool done = false;
    {
      std::lock_guard lock(m_registry->mutex);
      done = c->done;
    }
    if (done) {
      c->thread.join();
      continue;
    }
    // Its thread ends on its own; only the handler goes now, while the pool
    // it resumes on still stands.
    c->call->release();
    c->thread.detach();
    ++loose;
  }
  return loose;
}

// T is a result: when no thread can be started, the call fails with
// "Failed to send request: " and the system's reason; a call that throws is
// logged and fails with "Failed to send request: " and the exception's text.
// `work` is called with the call's abort_signal& when it takes one, else with
// nothing. Not a coroutine itself: the awaitable that async_initiate makes
// holds the work until the awaiting coroutine starts it.
template <class T, class Work>
boost::asio::awaitable<T> on_own_thread(Work work) {
  auto start = [](auto handler, Work work) {
    auto executor = boost::asio::prefer(boost::asio::get_associated_executor(handler),
                                        boost::asio::execution::outstanding_work.tracked);
    struct resume_on {
      decltype(handler) resume;
      decltype(executor) tracked;
    };
    struct job : blocking_call_base {
      std::mutex mutex;
      std::optional<resume_on> waiting;  // guarded by mutex; taken once
      Work work;
      job(resume_on w, Work k) : waiting(std::move(w)), work(std::move(k)) {}
      // The handler, unless already taken; the lock is not held while a
      // handler is destroyed or resumed.
      std::optional<resume_on> take() {
        std::optional<resume_on> taken;
        std::lock_guard lock(mutex);
        if (waiting) {
          taken.emplace(std::move(*waiting));
          waiting.reset();
        }
        return taken;
      }
      void release() override { (void)take(); }
      // Hands the value to the awaiting coroutine, unless it was let go.
      void finish(T value) {
        std::optional<resume_on> w = take();
        if (!w) return;
        auto on = w->tracked;
        boost::asio::post(on, [resume = std::move(w->resume), value = std::move(value)]() mutable {
          std::move(resume)(std::move(value));
        });
      }
      T run() {
        try {
          if constexpr (std::is_invocable_v<Work&, abort_signal&>) {
            return T(work(abort));
          } else {
            return T(work());
          }
        } catch (const std::exception& error) {
          std::cerr << "a transfer failed: " << error.what() << std::endl;
          return T(fail(std::string("Failed to send request: ") + error.what()));
        } catch (...) {
          std::cerr << "a transfer failed" << std::endl;
          return T(fail("Failed to send request: unknown error"));
        }
      }
    };
    auto& calls = boost::asio::use_service<blocking_calls>(
        boost::asio::query(executor, boost::asio::execution::context));
    auto state = std::make_shared<job>(resume_on{std::move(handler), executor}, std::move(work));
    try {
      calls.start(state, [state] { state->finish(state->run()); });
    } catch (const std::system_error& error) {
      state->finish(T(fail(std::string("Failed to send request: ") + error.what())));
    }
  };
  return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void(T)>(
      start, boost::asio::use_awaitable, std::move(work));
}

}  // namespace transfer
