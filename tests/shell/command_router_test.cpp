#include "shell/core/command_router.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "shell/core/command_args.hpp"
#include "test_app.hpp"

namespace {

shell::command_router make_router() {
  shell::command_router router;
  router.add(shell::sync_command("echo_sync", [](const shell::invocation& call, shell::app_handle&)
                                                  -> result<shell::json_text> {
    auto text = shell::arg_text(call, "text");
    if (!text) return std::move(text).take_failure();
    return shell::json_string(*text);
  }));
  router.add(shell::async_command(
      "echo_async", [](shell::invocation call, shell::app_handle&) -> boost::asio::awaitable<result<shell::json_text>> {
        auto text = shell::arg_text(call, "text");
        if (!text) co_return std::move(text).take_failure();
        boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor,
                                        std::chrono::milliseconds(20));
        co_await timer.async_wait(boost::asio::use_awaitable);
        co_return shell::json_string(*text);
      }));
  router.add(shell::async_command(
      "fails", [](shell::invocation, shell::app_handle&) -> boost::asio::awaitable<result<shell::json_text>> {
        co_return fail("Docker is not running: gone");
      }));
  router.add(shell::async_command(
      "throws", [](shell::invocation, shell::app_handle&) -> boost::asio::awaitable<result<shell::json_text>> {
        throw std::runtime_error("boom");
        co_return shell::json_null();
      }));
  return router;
}

TEST(CommandRouter, SettlesEveryKindOfCall) {
  test_support::test_app t;
  auto router = make_router();
  struct row {
    std::string command;
    nlohmann::json args;
    bool ok;
    std::string payload;
  };
  const row rows[] = {
      {"echo_sync", {{"text", "a\"b"}}, true, "\"a\\\"b\""},
      {"echo_async", {{"text", "x"}}, true, "\"x\""},
      {"echo_async", nlohmann::json::object(), false,
       "invalid args `text` for command `echo_async`: command echo_async missing required key text"},
      {"fails", {}, false, "Docker is not running: gone"},
      {"throws", {}, false, "command throws failed: boom"},
      {"Echo_sync", {}, false, "Command Echo_sync not found"},
      {"echo_sync ", {}, false, "Command echo_sync  not found"},
  };
  for (const auto& r : rows) {
    auto a = t.call(router, r.command, r.args);
    EXPECT_EQ(a.ok, r.ok) << r.command;
    EXPECT_EQ(a.payload, r.payload) << r.command;
  }
}

TEST(CommandRouter, AsyncCallsRunAtTheSameTime) {
  test_support::test_app t;
  shell::command_router router;
  auto running = std::make_shared<std::atomic<int>>(0);
  auto peak = std::make_shared<std::atomic<int>>(0);
  router.add(shell::async_command(
      "slow", [running, peak](shell::invocation, shell::app_handle&) -> boost::asio::awaitable<result<shell::json_text>> {
        int now = ++*running;
        int seen = peak->load();
        while (now > seen && !peak->compare_exchange_weak(seen, now)) {
        }
        boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor,
                                        std::chrono::milliseconds(200));
        co_await timer.async_wait(boost::asio::use_awaitable);
        --*running;
        co_return shell::json_null();
      }));
  std::thread other([&] { t.call(router, "slow"); });
  auto a = t.call(router, "slow");
  other.join();
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(peak->load(), 2);
}

TEST(Responder, UnsettledCallIsRejectedWhenDropped) {
  bool ok = true;
  std::string payload;
  int settled = 0;
  {
    shell::responder reply("docker_ping", [&](bool o, std::string p) {
      ok = o;
      payload = std::move(p);
      ++settled;
    });
    shell::responder copy = reply;
  }
  EXPECT_EQ(settled, 1);
  EXPECT_FALSE(ok);
  EXPECT_EQ(payload, "command docker_ping ended without an answer");
}

TEST(Responder, FirstAnswerWins) {
  int settled = 0;
  std::string payload;
  {
    shell::responder reply("x", [&](bool, std::string p) {
      ++settled;
      payload = std::move(p);
    });
    reply.resolve(shell::json_bool(true));
    reply.reject("late");
  }
  EXPECT_EQ(settled, 1);
  EXPECT_EQ(payload, "true");
}

}  // namespace
