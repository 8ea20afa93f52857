/*
 * Files commands in a router, calls them through a test application and checks the one answer that
 * each call gets. Synchronous and coroutine handlers both return a result, which becomes a success
 * with JSON text or a failure with plain text; an exception or an unknown name also ends as a
 * failure. The later tests cover duplicate names, for single commands and for whole plugins, and
 * the responder by itself, which settles once even when it is dropped unanswered.
 */
#include "shell/core/command_router.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "shell/core/command_args.hpp"
#include "shell/core/plugin.hpp"
#include "test_app.hpp"

namespace {

shell::command_router make_router() {
  shell::command_router router;
  router.add(shell::sync_command(
      "echo_sync",
      [](const shell::invocation& call, shell::app_handle&) -> result<shell::json_text> {
        auto text = shell::arg_text(call, "text");
        if (!text) return std::move(text).take_failure();
        return shell::json_string(*text);
      }));
  router.add(shell::async_command(
      "echo_async",
      [](shell::invocation call,
         shell::app_handle&) -> boost::asio::awaitable<result<shell::json_text>> {
        auto text = shell::arg_text(call, "text");
        if (!text) co_return std::move(text).take_failure();
        // The wait suspends the coroutine, so this answer comes from a resumed handler and not
        // straight from its first run.
        boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor,
                                        std::chrono::milliseconds(20));
        co_await timer.async_wait(boost::asio::use_awaitable);
        co_return shell::json_string(*text);
      }));
  router.add(shell::async_command("fails",
                                  [](shell::invocation, shell::app_handle&)
                                      -> boost::asio::awaitable<result<shell::json_text>> {
                                    co_return fail("Docker is not running: gone");
                                  }));
  router.add(shell::async_command("throws",
                                  [](shell::invocation, shell::app_handle&)
                                      -> boost::asio::awaitable<result<shell::json_text>> {
                                    throw std::runtime_error("boom");
                                    // Not reached, but it makes the lambda a coroutine, so the
                                    // exception is thrown while the coroutine runs and not while
                                    // the handler is being called.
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
  // A success carries JSON text, so a"b comes back with quotes around it and its own quote
  // escaped; a failure carries the message as it is. Names must match exactly: a capital letter or
  // a trailing space makes another name. The unknown name is repeated unchanged, which is why the
  // last message has two spaces.
  const row rows[] = {
      {"echo_sync", {{"text", "a\"b"}}, true, "\"a\\\"b\""},
      {"echo_async", {{"text", "x"}}, true, "\"x\""},
      {"echo_async", nlohmann::json::object(), false,
       "invalid args `text` for command `echo_async`: command echo_async missing required key "
       "text"},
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
  // The handler holds shared ownership of both counters, so they live as long as any copy of it
  // does.
  auto running = std::make_shared<std::atomic<int>>(0);
  auto peak = std::make_shared<std::atomic<int>>(0);
  router.add(shell::async_command(
      "slow",
      [running, peak](shell::invocation,
                      shell::app_handle&) -> boost::asio::awaitable<result<shell::json_text>> {
        int now = ++*running;
        int seen = peak->load();
        // Raises peak to now unless it is already that high. A failed exchange loads the current
        // peak into seen, and the loop checks again. The first call moves peak from 0 to 1; a
        // second one that starts before the first ends has now at 2 and moves it to 2.
        while (now > seen && !peak->compare_exchange_weak(seen, now)) {
        }
        boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor,
                                        std::chrono::milliseconds(200));
        co_await timer.async_wait(boost::asio::use_awaitable);
        --*running;
        co_return shell::json_null();
      }));
  // t.call waits for its answer, so the second call needs a thread of its own. The 200 ms wait
  // gives the two time to overlap; run one after the other, they would leave peak at 1.
  std::thread other([&] { t.call(router, "slow"); });
  auto a = t.call(router, "slow");
  other.join();
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(peak->load(), 2);
}

TEST(CommandRouter, ANameFiledTwiceIsRefusedAndTheFirstRowKept) {
  test_support::test_app t;
  shell::command_router router;
  // Each handler answers with its own text, so the answer tells which of two commands with the
  // same name was kept.
  auto answering = [](std::string text) {
    return [text](const shell::invocation&, shell::app_handle&) -> result<shell::json_text> {
      return shell::json_string(text);
    };
  };
  struct row {
    std::string name;
    std::string answer;
    bool added;
    std::string error;
  };
  // A refused add returns an error and leaves the earlier command in place. "Docker_ping" differs
  // from "docker_ping" by case, so it counts as a new name.
  const row rows[] = {
      {"docker_ping", "first", true, ""},
      {"load_env_config", "other", true, ""},
      {"docker_ping", "second", false, "the command docker_ping is defined twice"},
      {"Docker_ping", "cased", true, ""},
      {"plugin:window|show", "show", true, ""},
      {"plugin:window|show", "again", false, "the command plugin:window|show is defined twice"},
  };
  for (const auto& r : rows) {
    auto added = router.add(shell::sync_command(r.name, answering(r.answer)));
    EXPECT_EQ(added.ok(), r.added) << r.name << " " << r.answer;
    EXPECT_EQ(added.ok() ? "" : added.error(), r.error) << r.name << " " << r.answer;
  }
  // The payload is JSON text, so the quotes are part of the answer.
  EXPECT_EQ(t.call(router, "docker_ping").payload, "\"first\"");
  EXPECT_EQ(t.call(router, "plugin:window|show").payload, "\"show\"");
}

TEST(CommandRouter, APluginCommandFiledTwiceStopsAtThatName) {
  shell::command_router router;
  auto body = [](const shell::invocation&, shell::app_handle&) -> result<shell::json_text> {
    return shell::json_null();
  };
  // The plugin lists short names, and filing them adds its own name in front: "show" of "window"
  // becomes "plugin:window|show".
  shell::plugin window{
      "window", {shell::sync_command("show", body), shell::sync_command("hide", body)}, {}, {}};
  ASSERT_TRUE(shell::add_plugin_commands(router, window));
  EXPECT_TRUE(router.has("plugin:window|show"));
  EXPECT_TRUE(router.has("plugin:window|hide"));

  // Here the clash lies inside one plugin: the first "new" is filed and the second is refused
  // under its full name.
  shell::plugin twice{
      "tray", {shell::sync_command("new", body), shell::sync_command("new", body)}, {}, {}};
  auto added = shell::add_plugin_commands(router, twice);
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error(), "the command plugin:tray|new is defined twice");

  // Filing the same plugin again fails at its first command, so the error names show and not hide.
  auto again = shell::add_plugin_commands(router, window);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "the command plugin:window|show is defined twice");
}

TEST(Responder, UnsettledCallIsRejectedWhenDropped) {
  // Starts as true, so the false expected below can come only from the callback.
  bool ok = true;
  std::string payload;
  int settled = 0;
  {
    shell::responder reply("docker_ping", [&](bool o, std::string p) {
      ok = o;
      payload = std::move(p);
      ++settled;
    });
    // Both copies stand for the same call. The callback runs once for the two of them; if each
    // copy settled by itself, settled would be 2.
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
    // This answer uses up the call. The reject after it and the drop at the end of the block are
    // both ignored, and the checks stand after the block so that the drop is counted too.
    reply.resolve(shell::json_bool(true));
    reply.reject("late");
  }
  EXPECT_EQ(settled, 1);
  EXPECT_EQ(payload, "true");
}

}  // namespace
