#include "docker/image_records.hpp"

#include "docker/engine/engine_record_shape.hpp"

namespace {

using engine_records::member_type;
using engine_records::presence;
using engine_records::shape;

const shape oci_descriptor = {
    {"mediaType", member_type::text, presence::when_sent},
    {"digest", member_type::text, presence::when_sent},
    {"size", member_type::integer, presence::when_sent},
};

const shape oci_platform = {
    {"architecture", member_type::text, presence::when_sent},
    {"os", member_type::text, presence::when_sent},
    {"os.version", member_type::text, presence::when_sent},
    {"os.features", member_type::text_list, presence::when_sent},
    {"variant", member_type::text, presence::when_sent},
};

const shape manifest_size = {
    {"Total", member_type::integer, presence::always},
    {"Content", member_type::integer, presence::always},
};

const shape image_data_size = {
    {"Unpacked", member_type::integer, presence::always},
};

const shape image_data = {
    {"Platform", member_type::record, presence::always, &oci_platform},
    {"Containers", member_type::text_list, presence::always},
    {"Size", member_type::record, presence::always, &image_data_size},
};

const shape attestation_data = {
    {"For", member_type::text, presence::always},
};

const shape image_manifest_summary = {
    {"ID", member_type::text, presence::always},
    {"Descriptor", member_type::record, presence::always, &oci_descriptor},
    {"Available", member_type::boolean, presence::always},
    {"Size", member_type::record, presence::always, &manifest_size},
    {"Kind", member_type::text, presence::when_sent},
    {"ImageData", member_type::record, presence::when_sent, &image_data},
    {"AttestationData", member_type::record, presence::when_sent, &attestation_data},
};

const shape image_summary_shape = {
    {"Id", member_type::text, presence::always},
    {"ParentId", member_type::text, presence::always},
    {"RepoTags", member_type::text_list, presence::always},
    {"RepoDigests", member_type::text_list, presence::always},
    {"Created", member_type::integer, presence::always},
    {"Size", member_type::integer, presence::always},
    {"SharedSize", member_type::integer, presence::always},
    {"VirtualSize", member_type::integer, presence::when_sent},
    {"Labels", member_type::text_map, presence::always},
    {"Containers", member_type::integer, presence::always},
    {"Manifests", member_type::record_list, presence::when_sent, &image_manifest_summary},
};

const shape distribution_inspect = {
    {"Descriptor", member_type::record, presence::always, &oci_descriptor},
    {"Platforms", member_type::record_list, presence::always, &oci_platform},
};

}  // namespace

std::vector<std::string> image_summary::repo_tags() const {
  return record.at("RepoTags").get<std::vector<std::string>>();
}

result<std::vector<image_summary>> read_image_summaries(const nlohmann::json& reply) {
  auto records = engine_records::read_record_list(reply, image_summary_shape);
  if (!records) return std::move(records).take_failure();
  std::vector<image_summary> images;
  images.reserve(records->size());
  for (auto& record : *records) images.push_back(image_summary{std::move(record)});
  return images;
}

nlohmann::ordered_json image_summaries_json(const std::vector<image_summary>& images) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& image : images) list.push_back(image.record);
  return list;
}

result<nlohmann::ordered_json> read_distribution_inspect(const nlohmann::json& reply) {
  return engine_records::read_record(reply, distribution_inspect);
}
