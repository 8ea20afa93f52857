// Runs one blocking call on a thread of its own and resumes the awaiting
// coroutine on its executor with the call's value. Blocking HTTP transfers go
// here, never onto the worker pool: with no time-out on the account requests,
// a silent server would otherwise hold a worker, and a fixed set of transfer
// threads could be used up by as many silent servers.
#pragma once

#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "result.hpp"

namespace api {

// T is a result: when no thread can be started, the call fails with
// "Failed to send request: " and the system's reason. Not a coroutine
// itself: the awaitable that async_initiate makes holds the work until the
// awaiting coroutine starts it.
template <class T, class Work>
boost::asio::awaitable<T> on_own_thread(Work work) {
  auto start = [](auto handler, Work work) {
    struct job {
      decltype(handler) resume;
      Work work;
    };
    auto state = std::make_shared<job>(job{std::move(handler), std::move(work)});
    // The executor counts the call as outstanding work until the post has
    // returned, so a pool that joins waits for this thread to let go of it
    // instead of being torn down under the post's wake-up of a worker.
    auto finish = [](std::shared_ptr<job> state, T value) {
      auto executor = boost::asio::prefer(boost::asio::get_associated_executor(state->resume),
                                          boost::asio::execution::outstanding_work.tracked);
      boost::asio::post(executor, [state, value = std::move(value)]() mutable {
        std::move(state->resume)(std::move(value));
      });
    };
    try {
      std::thread([state, finish] { finish(state, state->work()); }).detach();
    } catch (const std::system_error& error) {
      finish(state, T(fail(std::string("Failed to send request: ") + error.what())));
    }
  };
  return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void(T)>(
      start, boost::asio::use_awaitable, std::move(work));
}

}  // namespace api
