#include "shell/core/command_router.hpp"

#include <exception>

#include <boost/asio/co_spawn.hpp>

namespace shell {
namespace {

void settle(const responder& reply, result<json_text>&& answer) {
  if (answer) {
    reply.resolve(std::move(answer).value());
  } else {
    reply.reject(answer.error());
  }
}

boost::asio::awaitable<void> run_task(const async_body& body, invocation call, app_handle& app) {
  responder reply = call.reply;
  settle(reply, co_await body(std::move(call), app));
}

std::string exception_text(const std::string& command, std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return "command " + command + " failed: " + e.what();
  } catch (...) {
    return "command " + command + " failed";
  }
}

}  // namespace

command_row sync_command(std::string name, sync_body body) {
  return command_row{std::move(name), std::move(body), {}, {}};
}

command_row async_command(std::string name, async_body body) {
  return command_row{std::move(name), {}, std::move(body), {}};
}

command_row deferred_command(std::string name, deferred_body body) {
  return command_row{std::move(name), {}, {}, std::move(body)};
}

status command_router::add(command_row row) {
  std::string name = row.name;
  if (!m_rows.try_emplace(name, std::move(row)).second)
    return fail("the command " + name + " is defined twice");
  return ok_status();
}

void command_router::dispatch(invocation call, app_handle& app) const {
  if (m_check) {
    if (auto allowed = m_check(call); !allowed) {
      call.reply.reject(allowed.error());
      return;
    }
  }
  auto it = m_rows.find(call.command);
  if (it == m_rows.end()) {
    call.reply.reject("Command " + call.command + " not found");
    return;
  }
  const command_row& row = it->second;
  if (row.run_sync) {
    try {
      settle(call.reply, row.run_sync(call, app));
    } catch (...) {
      call.reply.reject(exception_text(call.command, std::current_exception()));
    }
    return;
  }
  if (row.run_deferred) {
    responder reply = call.reply;
    try {
      row.run_deferred(std::move(call), app);
    } catch (...) {
      reply.reject(exception_text(row.name, std::current_exception()));
    }
    return;
  }
  responder reply = call.reply;
  std::string command = call.command;
  boost::asio::co_spawn(app.workers(), run_task(row.run_async, std::move(call), app),
                        [reply, command](std::exception_ptr error) {
                          if (error) reply.reject(exception_text(command, error));
                        });
}

}  // namespace shell
