/*
 * Builds the method and target of each image request and sends nothing. References in a path go
 * through path_segment, and parameters go through query, which encodes them itself, so callers
 * pass plain values.
 */
#include "docker/engine/image_requests.hpp"

#include "docker/engine/engine_target.hpp"

namespace image_requests {
namespace {

namespace http = boost::beast::http;

// Fields other than these two keep their defaults.
docker::engine_request request(http::verb method, std::string target) {
  docker::engine_request r;
  r.method = method;
  r.target = std::move(target);
  return r;
}

}  // namespace

docker::engine_request list_images() {
  // The filter is JSON inside a query value, so its punctuation is encoded too: it goes out as
  // %7B%22dangling%22%3A%5B%22false%22%5D%7D.
  return request(http::verb::get,
                 "/images/json" + docker::query({{"all", "true"},
                                                 {"filters", R"({"dangling":["false"]})"},
                                                 {"digests", "false"}}));
}

docker::engine_request distribution_inspect(const std::string& image) {
  // A reference with slashes stays one segment: "a/b:1" becomes "a%2Fb%3A1".
  return request(http::verb::get, "/distribution/" + docker::path_segment(image) + "/json");
}

docker::engine_request inspect_image(const std::string& image) {
  return request(http::verb::get, "/images/" + docker::path_segment(image) + "/json");
}

docker::engine_request remove_image(const std::string& image, bool force) {
  std::string target = "/images/" + docker::path_segment(image);
  // Without force the target has no query at all.
  if (force) target += docker::query({{"force", "true"}, {"noprune", "false"}});
  return request(http::verb::delete_, std::move(target));
}

docker::engine_request pull(const std::string& image) {
  // Empty parameters are still sent, as "fromSrc=&repo=" and so on. A tag stays inside fromImage:
  // "a:1" goes out as "fromImage=a%3A1", with "tag=" empty.
  return request(http::verb::post, "/images/create" + docker::query({{"fromImage", image},
                                                                     {"fromSrc", ""},
                                                                     {"repo", ""},
                                                                     {"tag", ""},
                                                                     {"platform", ""}}));
}

}  // namespace image_requests
