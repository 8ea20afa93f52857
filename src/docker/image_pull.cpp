#include "docker/image_pull.hpp"

#include "app_util/push.hpp"
#include "docker/engine/image_requests.hpp"
#include "docker/image_cleanup_selection.hpp"
#include "docker/image_list.hpp"
#include "docker/image_pull_progress.hpp"
#include "docker/image_removal.hpp"
#include "docker/json_lines.hpp"

namespace {

// A pull that ended early: the answer, and whether the page is told too.
struct pull_failure {
  std::string text;
  bool pushed;
};

pull_failure stream_failure(const std::string& image, std::string_view cause) {
  return {"Error pulling image " + image + ": " + std::string(cause), true};
}

std::optional<pull_failure> handle_line(const shell::app_handle& app, const std::string& image,
                                        std::string_view line) {
  nlohmann::json item = nlohmann::json::parse(line, nullptr, false);
  if (item.is_discarded()) return stream_failure(image, "the engine sent a line that is not JSON");
  auto progress = read_pull_progress(image, item);
  if (!progress) return stream_failure(image, progress.error());
  if (progress->error) return stream_failure(image, "Docker stream error");
  auto text = pull_progress_json(*progress);
  if (!text) return pull_failure{"Failed to serialize pull info: " + text.error(), false};
  app_util::push_docker_pulling_log(app, *text);
  return std::nullopt;
}

// Reads the stream to its end; the first failure ends it.
boost::asio::awaitable<std::optional<pull_failure>> follow_stream(docker::engine_body& body,
                                                                  const shell::app_handle& app,
                                                                  const std::string& image) {
  json_lines lines;
  std::optional<pull_failure> failed;
  auto each = [&](std::string_view line) {
    if (!failed) failed = handle_line(app, image, line);
  };
  for (;;) {
    auto piece = co_await body.next();
    if (!piece) co_return stream_failure(image, piece.error());
    if (!*piece) break;
    lines.feed(**piece, each);
    if (failed) co_return failed;
  }
  lines.finish(each);
  co_return failed;
}

}  // namespace

boost::asio::awaitable<status> pull_image(const DockerManager& manager,
                                          const shell::app_handle& app, const std::string& image,
                                          const std::optional<std::string>& prev_image) {
  // The pull's own client, with the settings of the shared one.
  const docker::engine_client client(manager.docker()->settings());
  const docker::engine_request pull_request = image_requests::pull(image);
  auto body = co_await client.open(pull_request);
  std::optional<pull_failure> failed;
  if (body) {
    failed = co_await follow_stream(**body, app, image);
  } else {
    failed = stream_failure(image, body.error());
  }
  if (failed) {
    if (failed->pushed)
      app_util::push_docker_pulling_log(app, failed->text, app_util::line_kind::kept);
    co_return fail(std::move(failed->text));
  }
  co_await remove_old_images(manager, image, prev_image);
  co_return ok_status();
}

boost::asio::awaitable<void> remove_old_images(const DockerManager& manager,
                                               const std::string& image,
                                               const std::optional<std::string>& prev_image) {
  auto images = co_await list_images(manager);
  if (!images) co_return;
  // The page sends no previous image when it equals the pulled one; one that
  // does would be the image just pulled, and stays.
  if (prev_image && *prev_image != image) {
    write_cleanup_line("Removing prev image " + *prev_image);
    if (auto removed = co_await cleanup_image(manager, *prev_image); !removed) {
      write_cleanup_line("Failed to remove image " + *prev_image + ": " + removed.error());
    }
  }
  write_cleanup_line("Removing old images of " + image);
  for (const auto& listed : *images) {
    const std::vector<std::string> tags = older_tags(listed.repo_tags(), image);
    if (tags.empty()) continue;
    write_cleanup_line("All tags start with prefix not equal to image name: " +
                       quoted_tag_list(tags));
    for (const auto& tag : tags) {
      if (auto removed = co_await cleanup_image(manager, tag); !removed) {
        write_cleanup_line("Failed to remove image " + tag + ": " + removed.error());
      }
    }
  }
}
