#include "docker/image_pull_progress.hpp"

#include <type_traits>

namespace {

using nlohmann::json;

// Takes optional members out of one engine object and keeps the first type
// fault it meets.
class member_reader {
 public:
  template <class T>
  std::optional<T> take(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    const bool fits = std::is_same_v<T, std::string> ? it->is_string() : it->is_number_integer();
    if (!fits) {
      note(std::string("invalid type: ") + it->type_name() + " for `" + key + "`");
      return std::nullopt;
    }
    return it->get<T>();
  }

  // The member `key` when it is an object; nullptr when absent or null.
  const json* object(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    if (!it->is_object()) {
      note(std::string("invalid type: ") + it->type_name() + " for `" + key + "`, expected a map");
      return nullptr;
    }
    return &*it;
  }

  const std::optional<std::string>& fault() const { return m_fault; }

 private:
  void note(std::string text) {
    if (!m_fault) m_fault = std::move(text);
  }
  std::optional<std::string> m_fault;
};

}  // namespace

result<image_pull_progress> read_pull_progress(std::string image_name, const json& item) {
  if (!item.is_object()) {
    return fail(std::string("invalid type: ") + item.type_name() + ", expected a map");
  }
  member_reader r;
  image_pull_progress p;
  p.image_name = std::move(image_name);
  p.id = r.take<std::string>(item, "id");
  p.error = r.take<std::string>(item, "error");
  if (const json* detail = r.object(item, "errorDetail")) {
    p.error_detail = pull_error_detail{r.take<std::int64_t>(*detail, "code"),
                                       r.take<std::string>(*detail, "message")};
  }
  p.status = r.take<std::string>(item, "status");
  p.progress = r.take<std::string>(item, "progress");
  if (const json* detail = r.object(item, "progressDetail")) {
    p.progress_detail = pull_progress_detail{r.take<std::int64_t>(*detail, "current"),
                                             r.take<std::int64_t>(*detail, "total")};
  }
  if (r.fault()) return fail(*r.fault());
  return p;
}

result<std::string> pull_progress_json(const image_pull_progress& p) {
  nlohmann::ordered_json out;
  out["imageName"] = p.image_name;
  if (p.id) out["id"] = *p.id;
  if (p.error) out["error"] = *p.error;
  if (p.error_detail) {
    auto& detail = out["errorDetail"] = nlohmann::ordered_json::object();
    if (p.error_detail->code) detail["code"] = *p.error_detail->code;
    if (p.error_detail->message) detail["message"] = *p.error_detail->message;
  }
  if (p.status) out["status"] = *p.status;
  if (p.progress) out["progress"] = *p.progress;
  if (p.progress_detail) {
    auto& detail = out["progressDetail"] = nlohmann::ordered_json::object();
    if (p.progress_detail->current) detail["current"] = *p.progress_detail->current;
    if (p.progress_detail->total) detail["total"] = *p.progress_detail->total;
  }
  try {
    return out.dump();
  } catch (const nlohmann::json::exception& e) {
    return fail(e.what());
  }
}
