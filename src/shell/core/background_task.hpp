// Tasks that nobody awaits. Whatever ends one, its `ended` step runs once,
// after an exception that ended it has been written to standard error: no
// flag that its starter set stays set, and no failure goes unseen.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>

namespace shell {

// The exception's own text, or "unknown error".
std::string exception_text(std::exception_ptr error);

// Any thread. Starts `task` on `executor`; `ended` gets the exception that
// ended it, or none.
template <class Executor>
void start_background_task(const Executor& executor, std::string what,
                           boost::asio::awaitable<void> task,
                           std::function<void(std::exception_ptr)> ended = {});

// Writes "{what} failed: {exception}" to standard error.
void log_task_failure(const std::string& what, std::exception_ptr error);

template <class Executor>
void start_background_task(const Executor& executor, std::string what,
                           boost::asio::awaitable<void> task,
                           std::function<void(std::exception_ptr)> ended) {
  boost::asio::co_spawn(
      executor, std::move(task),
      [what = std::move(what), ended = std::move(ended)](std::exception_ptr error) {
        if (error) log_task_failure(what, error);
        if (ended) ended(error);
      });
}

}  // namespace shell
