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

result<ImagePullProgress> read_pull_progress(std::string image_name, const json& item) {
  if (!item.is_object()) {
    return fail(std::string("invalid type: ") + item.type_name() + ", expected a map");
  }
  member_reader r;
  ImagePullProgress p;
  p.imageName = std::move(image_name);
  p.id = r.take<std::string>(item, "id");
  p.error = r.take<std::string>(item, "error");
  if (const json* detail = r.object(item, "errorDetail")) {
    p.errorDetail = ImagePullErrorDetail{r.take<std::int64_t>(*detail, "code"),
                                         r.take<std::string>(*detail, "message")};
  }
  p.status = r.take<std::string>(item, "status");
  p.progress = r.take<std::string>(item, "progress");
  if (const json* detail = r.object(item, "progressDetail")) {
    p.progressDetail = ImagePullProgressDetail{r.take<std::int64_t>(*detail, "current"),
                                               r.take<std::int64_t>(*detail, "total")};
  }
  if (r.fault()) return fail(*r.fault());
  return p;
}

result<std::string> pull_progress_json(const ImagePullProgress& p) {
  nlohmann::ordered_json out;
  out["imageName"] = p.imageName;
  if (p.id) out["id"] = *p.id;
  if (p.error) out["error"] = *p.error;
  if (p.errorDetail) {
    auto& detail = out["errorDetail"] = nlohmann::ordered_json::object();
    if (p.errorDetail->code) detail["code"] = *p.errorDetail->code;
    if (p.errorDetail->message) detail["message"] = *p.errorDetail->message;
  }
  if (p.status) out["status"] = *p.status;
  if (p.progress) out["progress"] = *p.progress;
  if (p.progressDetail) {
    auto& detail = out["progressDetail"] = nlohmann::ordered_json::object();
    if (p.progressDetail->current) detail["current"] = *p.progressDetail->current;
    if (p.progressDetail->total) detail["total"] = *p.progressDetail->total;
  }
  try {
    return out.dump();
  } catch (const nlohmann::json::exception& e) {
    return fail(e.what());
  }
}
