#include "shell/core/asset_table.hpp"

#include <algorithm>

#include <brotli/decode.h>

namespace shell {

asset_table::asset_table(std::span<const asset_record> records,
                         std::span<const std::string_view> script_hashes)
    : m_records(records), m_script_hashes(script_hashes) {}

const asset_record* asset_table::find(std::string_view path) const {
  auto it = std::lower_bound(m_records.begin(), m_records.end(), path,
                             [](const asset_record& r, std::string_view p) { return r.path < p; });
  if (it == m_records.end() || it->path != path) return nullptr;
  return &*it;
}

bool asset_table::contains(std::string_view path) const { return find(path) != nullptr; }

std::optional<std::string> asset_table::get(std::string_view path) const {
  const asset_record* record = find(path);
  if (!record) return std::nullopt;
  return brotli_decode(record->stored);
}

std::vector<std::string_view> asset_table::script_hashes(std::string_view) const {
  return {m_script_hashes.begin(), m_script_hashes.end()};
}

std::optional<std::string> brotli_decode(std::string_view stored) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::string out;
  out.resize(std::max<std::size_t>(stored.size(), 64));
  std::size_t available_in = stored.size();
  auto* next_in = reinterpret_cast<const std::uint8_t*>(stored.data());
  std::size_t produced = 0;
  BrotliDecoderResult rc = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    if (produced == out.size()) out.resize(out.size() * 2);
    std::size_t available_out = out.size() - produced;
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data() + produced);
    rc = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out,
                                       nullptr);
    produced = out.size() - available_out;
  }
  BrotliDecoderDestroyInstance(state);
  if (rc != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return std::nullopt;
  out.resize(produced);
  return out;
}

}  // namespace shell
