// Push throughput: lines pushed from a worker thread into a page callback of
// a real WebKitGTK window, how many reached it and how many the queue left
// out (it says so in lines of their own), and how long the page's own 10 ms
// timer was held up meanwhile.
//
//   push_throughput [lines]     (needs a display; bench/run.sh uses Xvfb)

#include <gtk/gtk.h>

#include "brotli_stream.hpp"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>


#include "app_util/push.hpp"
#include "shell/core/command_args.hpp"
#include "shell/gtk/gtk_app.hpp"
#include "shell/gtk/gtk_main_thread.hpp"

namespace {


std::string page(long lines) {
  return R"(<!doctype html><html><body><script>
const expected = )" + std::to_string(lines) + R"(;
let count = 0, leftOut = 0, maxGap = 0, last = performance.now();
setInterval(() => { const now = performance.now(); maxGap = Math.max(maxGap, now - last - 10); last = now; }, 10);
window.handleDockerLogs = (line) => {
  if (typeof line === "string") leftOut += Number(/^(\d+) lines? left out/.exec(line)?.[1] ?? 0);
  else if (line.status === "running") count++;
  if (count + leftOut === expected) window.__zeva_ipc.invoke("bench_done", { count, leftOut, maxGap: Math.round(maxGap) });
};
setTimeout(() => window.__zeva_ipc.invoke("bench_ready", {}), 200);
</script></body></html>)";
}

}  // namespace

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::stol(argv[1]) : 200000;
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "push_throughput: no display\n");
    return 1;
  }
  shell::app_handle app(std::make_shared<shell::gtk::gtk_main_thread>(), 2);

  const std::string html = page(lines);
  const std::string stored = test_support::brotli_stream(html);
  const shell::asset_record records[] = {{"/index.html", stored}};
  const shell::asset_table assets(records, {});

  std::chrono::steady_clock::time_point started;
  std::thread pusher;
  shell::command_router router;
  router.add(shell::sync_command("bench_ready", [&](const shell::invocation&, shell::app_handle& a)
                                                    -> result<shell::json_text> {
    started = std::chrono::steady_clock::now();
    pusher = std::thread([&a, lines] {
      for (long i = 0; i < lines; ++i) {
        app_util::push_docker_log(a, R"({"status":"running","message":"line )" + std::to_string(i) + "\"}");
      }
    });
    return shell::json_null();
  }));
  router.add(shell::sync_command("bench_done", [&](const shell::invocation& call, shell::app_handle& a)
                                                   -> result<shell::json_text> {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    auto count = shell::arg_integer(call, "count");
    auto left_out = shell::arg_integer(call, "leftOut");
    auto gap = shell::arg_integer(call, "maxGap");
    std::printf("{\"lines\": %ld, \"received\": %lld, \"left_out\": %lld, \"seconds\": %.3f, "
                "\"lines_per_second\": %.0f, \"page_timer_max_delay_ms\": %lld}\n",
                lines, count ? *count : -1, left_out ? *left_out : -1, seconds, lines / seconds,
                gap ? *gap : -1);
    a.exit(0);
    return shell::json_null();
  }));

  shell::gtk::app_config config;
  config.windows.push_back({"main", "push throughput", "/index.html", 800, 600, true, true});
  config.assets = &assets;
  config.data_directory = g_get_tmp_dir() + std::string("/zeva-bench-data");
  config.cache_directory = g_get_tmp_dir() + std::string("/zeva-bench-cache");
  shell::gtk::gtk_app gui(app, router, config);
  app.set_exit_handler([&gui](int code) { gui.exit(code); });
  if (auto opened = gui.open_windows(); !opened) {
    std::fprintf(stderr, "push_throughput: %s\n", opened.error().c_str());
    return 1;
  }
  const int code = gui.run();
  if (pusher.joinable()) pusher.join();
  app.finish_work();
  return code;
}
