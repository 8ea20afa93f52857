// One item of an image pull as the page receives it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "result.hpp"

struct ImagePullErrorDetail {
  std::optional<std::int64_t> code;
  std::optional<std::string> message;
};

struct ImagePullProgressDetail {
  std::optional<std::int64_t> current;
  std::optional<std::int64_t> total;
};

struct ImagePullProgress {
  std::string imageName;
  std::optional<std::string> id;
  std::optional<std::string> error;
  std::optional<ImagePullErrorDetail> errorDetail;
  std::optional<std::string> status;
  std::optional<std::string> progress;
  std::optional<ImagePullProgressDetail> progressDetail;
};

// The record of one item of the engine's pull stream; null members count as
// absent. Fails when the item is not an object or a member has another type.
result<ImagePullProgress> read_pull_progress(std::string image_name, const nlohmann::json& item);

// Compact JSON, members in declaration order, absent members left out; fails
// with the JSON writer's text (a text member that is not valid UTF-8).
result<std::string> pull_progress_json(const ImagePullProgress& progress);
