// Runs one blocking call on a thread of its own and resumes the awaiting
// coroutine on its executor with the call's value. Blocking HTTP transfers go
// here, never onto the worker pool: with no time-out on the account requests,
// a silent server would otherwise hold a worker, and a fixed set of transfer
// threads could be used up by as many silent servers.
#pragma once

#include <thread>
#include <utility>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace api {

// Not a coroutine itself: the awaitable that async_initiate makes holds the
// work until the awaiting coroutine starts it.
template <class T, class Work>
boost::asio::awaitable<T> on_own_thread(Work work) {
  auto start = [](auto handler, Work work) {
    std::thread([handler = std::move(handler), work = std::move(work)]() mutable {
      T value = work();
      auto executor = boost::asio::get_associated_executor(handler);
      boost::asio::post(executor, [handler = std::move(handler), value = std::move(value)]() mutable {
        std::move(handler)(std::move(value));
      });
    }).detach();
  };
  return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void(T)>(
      start, boost::asio::use_awaitable, std::move(work));
}

}  // namespace api
