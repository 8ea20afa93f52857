// One item of an image pull as the page receives it, the page's
// `ImagePullProgress`: the members below under its keys ("imageName",
// "errorDetail", "progressDetail", ...).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "result.hpp"

struct pull_error_detail {
  std::optional<std::int64_t> code;
  std::optional<std::string> message;
};

struct pull_progress_detail {
  std::optional<std::int64_t> current;
  std::optional<std::int64_t> total;
};

struct image_pull_progress {
  std::string image_name;
  std::optional<std::string> id;
  std::optional<std::string> error;
  std::optional<pull_error_detail> error_detail;
  std::optional<std::string> status;
  std::optional<std::string> progress;
  std::optional<pull_progress_detail> progress_detail;
};

// The record of one item of the engine's pull stream; null members count as
// absent. Fails when the item is not an object or a member has another type.
result<image_pull_progress> read_pull_progress(std::string image_name, const nlohmann::json& item);

// Compact JSON, members in declaration order, absent members left out; fails
// with the JSON writer's text (a text member that is not valid UTF-8).
result<std::string> pull_progress_json(const image_pull_progress& progress);
