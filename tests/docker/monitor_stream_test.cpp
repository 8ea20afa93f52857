// The monitor against streams and records that a real engine does not send
// on demand, served by a scripted stand-in for the engine's socket.
#include <gtest/gtest.h>

#include <algorithm>

#include "docker_test_env.hpp"
#include "scripted_engine.hpp"

namespace {

using namespace std::chrono_literals;
using docker_test::attach_frame;
using docker_test::engine_script;
using docker_test::pushed_lines;

// One scripted run: what the engine sends, what the monitor must answer, and which lines it must
// or must not push to the window.
struct stream_case {
  std::string label;
  engine_script script;
  std::string answer;  // the result line, or empty for "No output found"
  // Matched as prefixes in this order, with other lines allowed in between, so text that varies at
  // the end can be left off.
  std::vector<std::string> pushed_in_order;
  // Compared with whole lines, not prefixes. An unfinished {"status":"success", can thus be
  // forbidden although the complete result line begins with the same text.
  std::vector<std::string> never_pushed;
  std::size_t reads = 0;  // how many "Reading container log output", when not 0
  // Limit in bytes for a line still waiting for its line feed. The default of 16 MiB is far above
  // what the scripts send; one case lowers it to 8, so the ten bytes abcdefghij are pushed at once
  // and the following k becomes a line of its own.
  std::size_t longest_line = 16 * 1024 * 1024;
};

// A complete result without a line feed. The cases add their own ending, since whether one follows
// is part of what they test.
const std::string success = R"({"status":"success","output":"42"})";

// The line counts expected below are the line feeds in a chunk plus one: a, an empty line and b
// make 3, an empty chunk makes 1. Unfinished lines are kept per stream, so a standard error frame
// (second argument 2) does not break into a standard output line. A line without its line feed is
// taken as the result early only once it is whole JSON; otherwise it waits for the line feed or
// the end of the output. The held-open scripts never end by themselves, so there the result, the
// inspect reply or the inactivity limit must stop the monitor.
std::vector<stream_case> stream_cases() {
  return {
      {"garbage header",
       {.attach_bytes = "garbage!garbage!garbage!"},
       "",
       {"Reading container log output",
        "Error: Malformed frame header in the container's output stream",
        "Reading container log output", "No more log output available from container",
        "Exiting monitoring loop. Output JSON empty: true"},
       {},
       2},
      {"garbage after a frame",
       {.attach_bytes = attach_frame("first\n") + "\x09zzzzzzzzzzzz"},
       "",
       {"first", "Error: Malformed frame header in the container's output stream",
        "No more log output available from container"},
       {},
       3},
      {"truncated frame",
       {.attach_bytes = attach_frame(std::string(100, 'x')).substr(0, 30)},
       "",
       {"Error: The container's output stream ended inside a frame",
        "No more log output available from container"},
       {},
       2},
      {"success then garbage",
       {.attach_bytes = attach_frame(success + "\nlater line\n") + "garbage!"},
       success,
       {"Processing 3 lines from container output", success,
        "SUCCESS pattern detected in output, returning result"},
       {"later line", "Exiting monitoring loop. Output JSON empty: true"}},
      {"empty chunk and empty pieces",
       {.attach_bytes = attach_frame("") + attach_frame("a\n\nb")},
       "",
       {"Processing 1 lines from container output", "Processing 3 lines from container output", "a",
        "b"},
       {""}},
      // A buffered job writes its long result line in two writes.
      {"success split over two frames",
       {.attach_bytes =
            attach_frame(R"({"status":"success",)") + attach_frame("\"output\":1}\nnext\n")},
       R"({"status":"success","output":1})",
       {"Processing 1 lines from container output", "Processing 3 lines from container output",
        R"({"status":"success","output":1})",
        "SUCCESS pattern detected in output, returning result"},
       {R"({"status":"success",)", R"("output":1})", "next"}},
      {"line split over three frames, a character cut in two",
       {.attach_bytes = attach_frame("before\n{\"status\":\"su") +
                        attach_frame("ccess\",\"output\":\"caf\xc3") + attach_frame("\xa9\"}\n")},
       "{\"status\":\"success\",\"output\":\"caf\xc3\xa9\"}",
       {"Processing 2 lines from container output", "before",
        "Processing 1 lines from container output", "Processing 2 lines from container output",
        "SUCCESS pattern detected in output, returning result"},
       {"{\"status\":\"su"}},
      {"unfinished last line at the end of the output",
       {.attach_bytes = attach_frame("first\n" + success + " done")},
       success + " done",
       {"first", "Reading container log output", "No more log output available from container",
        success + " done", "SUCCESS pattern detected in output, returning result"},
       {"Exiting monitoring loop. Output JSON empty: true"}},
      {"line longer than the longest line",
       {.attach_bytes = attach_frame("abcdefghij") + attach_frame("k\n")},
       "",
       {"abcdefghij", "k", "No more log output available from container"},
       {"abcdefghijk"},
       0,
       8},
      {"unfinished line that is no result",
       {.attach_bytes = attach_frame("first\nlast words")},
       "",
       {"first", "No more log output available from container", "last words",
        "Exiting monitoring loop. Output JSON empty: true"},
       {}},
      // A block-buffered standard output cuts its lines where it writes;
      // standard error's whole lines come in between.
      {"standard error between the parts of a standard output line",
       {.attach_bytes = attach_frame(R"({"status":"success",)") +
                        attach_frame("warning: slow disk\n", 2) + attach_frame("\"output\":1}\n")},
       R"({"status":"success","output":1})",
       {"warning: slow disk", R"({"status":"success","output":1})",
        "SUCCESS pattern detected in output, returning result"},
       {R"({"status":"success",warning: slow disk)", R"("output":1})"}},
      {"a standard error line cut by standard output lines",
       {.attach_bytes = attach_frame("half ", 2) + attach_frame("line one\nline ") +
                        attach_frame("done\n", 2) + attach_frame("two\n")},
       "",
       {"line one", "half done", "line two", "No more log output available from container"},
       {"half line one", "line done"}},
      {"a character cut in two around the other stream's line",
       {.attach_bytes =
            attach_frame("caf\xc3") + attach_frame("err\n", 2) + attach_frame("\xa9\n")},
       "",
       {"err", "caf\xc3\xa9"},
       {}},
      // A job prints its result without a line feed and goes on running.
      {"a whole result line without a line feed",
       {.attach_bytes = attach_frame(success) + attach_frame("after\n"), .hold_attach_open = true},
       success,
       {success, "SUCCESS pattern detected in output, returning result"},
       {"Periodic container status check triggered", success + "after", "after"}},
      {"a result line in pieces, a brace and a quote in its text, no line feed",
       {.attach_bytes = attach_frame(R"({"status":"success","output":"a})") +
                        attach_frame(R"(\"b)") + attach_frame(R"("})"),
        .hold_attach_open = true},
       R"({"status":"success","output":"a}\"b"})",
       {R"({"status":"success","output":"a}\"b"})",
        "SUCCESS pattern detected in output, returning result"},
       {"Periodic container status check triggered", R"({"status":"success","output":"a})"}},
      // A NUL byte is no white space of JSON: such a line is text.
      {"a result line with a NUL after it waits for its line feed",
       {.attach_bytes = attach_frame(success + '\0') + attach_frame("\n"),
        .hold_attach_open = true},
       success + '\0',
       {"Processing 1 lines from container output", "Processing 2 lines from container output",
        success + '\0', "SUCCESS pattern detected in output, returning result"},
       {"Periodic container status check triggered"},
       2},
      {"the unfinished lines of both streams count at the end",
       {.attach_bytes = attach_frame("tail") + attach_frame(success + " extra", 2)},
       success + " extra",
       {"No more log output available from container", "tail", success + " extra",
        "SUCCESS pattern detected in output, returning result"},
       {"tail" + success + " extra"}},
      {"a result line not yet whole waits for the rest",
       {.attach_bytes = attach_frame(R"({"output":1,"status":"success")") + attach_frame("}\n")},
       R"({"output":1,"status":"success"})",
       {R"({"output":1,"status":"success"})",
        "SUCCESS pattern detected in output, returning result"},
       {R"({"output":1,"status":"success")"}},
      {"standard error counts alike",
       {.attach_bytes = attach_frame(success + "\n", 2)},
       success,
       {success},
       {}},
      {"inspect without State",
       {.hold_attach_open = true, .inspect_body = "{}"},
       "",
       {"Periodic container status check triggered", "Container state information not available",
        "Operation appears stuck - no activity for "},
       {}},
      {"State without Running and Status",
       {.hold_attach_open = true, .inspect_body = R"({"State":{"ExitCode":3}})"},
       "",
       {"Container state - Running: false, Status: dead, Exit code: 3",
        "Container stopped running with exit code: 3",
        "Exiting monitoring loop. Output JSON empty: true"},
       {"Checking inactivity: "}},
      {"inspect fails",
       {.hold_attach_open = true,
        .inspect_status = "404 Not Found",
        .inspect_body = R"({"message":"No such container: fake1"})"},
       "",
       {"Periodic container status check triggered",
        "Failed to inspect container: Docker responded with status code 404: No such container: "
        "fake1",
        "Exiting monitoring loop. Output JSON empty: true"},
       {}},
  };
}

// Whether `wanted` appear in this order (each as a prefix of a pushed line).
bool in_order(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
  // The search goes forward only. Taking the earliest match for each wanted line leaves the most
  // lines for the rest, so no backtracking is needed.
  auto at = lines.begin();
  for (const auto& w : wanted) {
    at = std::find_if(at, lines.end(), [&](const std::string& l) { return l.starts_with(w); });
    // Has to come before the increment, as stepping past the end is undefined.
    if (at == lines.end()) return false;
    // Moves past the match so that one pushed line cannot serve two wanted ones; the garbage
    // header case asks for "Reading container log output" twice.
    ++at;
  }
  return true;
}

// Runs the real manager against each script and then checks the time taken, the answer, the pushed
// lines and, where given, the number of reads. A failed ASSERT leaves the whole test, so later
// cases do not run; a failed EXPECT lets them go on.
TEST(MonitorStream, EachStreamEndsAsItShould) {
  for (const auto& c : stream_cases()) {
    // Each case gets its own engine. It is declared before the app that connects to it, so it is
    // destroyed after the app.
    docker_test::scripted_engine engine(c.script);
    docker::engine_settings settings{.host = engine.host(), .api_version = "1.41"};
    docker_test::docker_app d(DockerManager::make(settings));
    // Shortened so that the held-open cases finish quickly: the status check at 100 ms comes well
    // before the inactivity limit at 300 ms, and so can report on the container first. The
    // deadline of 20 s lies above the 10 s allowed below, so a run that only the deadline stopped
    // would fail the time check.
    docker::monitor_limits limits{.status_check = 100ms,
                                  .inactivity = 300ms,
                                  .deadline = 20s,
                                  .longest_line = c.longest_line};
    const std::optional<std::vector<std::string>> no_env;
    // Named variables outside the lambda, which captures by reference, so they live until the
    // awaited call has finished.
    const std::string image = "scripted:1", name = "scripted-run";
    // Taken after the engine and the app are set up, so the time covers the run alone.
    auto started = std::chrono::steady_clock::now();
    // Returns the finished result to the test's own thread, so the checks below see the run as
    // complete.
    auto answer = docker_test::await_on_pool<result<std::string>>(d.t, [&]() {
      return d.manager().run_container(d.t.app, image, name, no_env, true, limits);
    });
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << c.label;
    // An empty expected answer means that the run must fail with the fixed message below. The
    // malformed header, the truncated frame and the failed inspect all end this way; their
    // particular causes appear in the pushed lines, not in the returned error.
    if (c.answer.empty()) {
      ASSERT_FALSE(answer.ok()) << c.label;
      EXPECT_EQ(answer.error(), "No output found, did Docker run successfully?") << c.label;
    } else {
      ASSERT_TRUE(answer.ok()) << c.label << ": " << answer.error();
      // The answer is the line byte for byte, with trailing text such as " done" or the NUL still
      // attached and its line feed removed.
      EXPECT_EQ(*answer, c.answer) << c.label;
    }
    // Read once the run is over, so the order and count checks work on one fixed list.
    auto lines = pushed_lines(*d.t.main_window);
    EXPECT_TRUE(in_order(lines, c.pushed_in_order)) << c.label;
    for (const auto& never : c.never_pushed) {
      // Counts exact matches. An empty string in never_pushed therefore means that no blank line
      // may reach the window, as in the case with a blank line between a and b.
      EXPECT_EQ(std::count(lines.begin(), lines.end(), never), 0) << c.label << ": " << never;
    }
    // Zero means that the case does not fix the number of reads. Garbage after a good frame takes
    // 3: the frame, the malformed header, and the end of the output.
    if (c.reads != 0) {
      // std::count returns a signed number, so the expected count is cast to avoid comparing
      // signed with unsigned.
      EXPECT_EQ(std::count(lines.begin(), lines.end(), "Reading container log output"),
                static_cast<long>(c.reads))
          << c.label;
    }
  }
}

}  // namespace
