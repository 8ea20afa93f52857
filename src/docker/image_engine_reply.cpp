#include "docker/image_engine_reply.hpp"

result<nlohmann::json> parse_engine_reply(const std::string& body) {
  try {
    return nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception& e) {
    return fail(e.what());
  }
}
