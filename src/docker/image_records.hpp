// The engine's image records as the page receives them: `ImageSummary` of the
// image list and `DistributionInspect` of the registry inspect.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "result.hpp"

// One local image with the engine's keys in the engine's order.
struct image_summary {
  nlohmann::ordered_json record;

  std::vector<std::string> repo_tags() const;
};

// The engine's image list reply. "Labels", "RepoTags" and "RepoDigests" sent
// as null read as empty; "VirtualSize", "Manifests" and the optional members
// of a manifest are left out when the engine does not send them.
result<std::vector<image_summary>> read_image_summaries(const nlohmann::json& reply);

// The JSON array of the records, in the list's order.
nlohmann::ordered_json image_summaries_json(const std::vector<image_summary>& images);

// The engine's distribution inspect reply: "Descriptor" and "Platforms".
result<nlohmann::ordered_json> read_distribution_inspect(const nlohmann::json& reply);
