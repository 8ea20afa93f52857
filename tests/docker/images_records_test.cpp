// Reference parsing, clean-up selection, the image records and the pull
// progress record.
#include <gtest/gtest.h>

#include "docker/engine/container_requests.hpp"
#include "docker/engine/image_requests.hpp"
#include "docker/image_cleanup_selection.hpp"
#include "docker/image_pull_progress.hpp"
#include "docker/image_records.hpp"
#include "docker/image_reference.hpp"
#include "docker/job_containers.hpp"
#include "docker/json_lines.hpp"

namespace {

using nlohmann::json;
using strings = std::vector<std::string>;

TEST(ImageReference, SplitsRepositoryTagAndDigest) {
  struct row {
    std::string text, repository;
    // nullopt stands for a part the text does not have. A trailing colon, as in model:, counts as
    // no tag, not as an empty one.
    std::optional<std::string> tag, digest;
  };
  // a:1@sha256:abcd carries both parts: what follows the @ is the digest, its own colon included,
  // and the a:1 before it gives repository a and tag 1.
  const row rows[] = {
      {"model:2", "model", "2", std::nullopt},
      {"model", "model", std::nullopt, std::nullopt},
      {"models/a:2", "models/a", "2", std::nullopt},
      {"127.0.0.1:5000/models/a:2", "127.0.0.1:5000/models/a", "2", std::nullopt},
      {"127.0.0.1:5000/models/a", "127.0.0.1:5000/models/a", std::nullopt, std::nullopt},
      {"host:5000/a@sha256:abcd", "host:5000/a", std::nullopt, "sha256:abcd"},
      {"a:1@sha256:abcd", "a", "1", "sha256:abcd"},
      {"model:", "model", std::nullopt, std::nullopt},
      {"", "", std::nullopt, std::nullopt},
  };
  for (const auto& r : rows) {
    auto ref = parse_image_reference(r.text);
    EXPECT_EQ(ref.repository, r.repository) << r.text;
    EXPECT_EQ(ref.tag, r.tag) << r.text;
    EXPECT_EQ(ref.digest, r.digest) << r.text;
  }
}

// Older means another tag of the same repository; no row ranks tags by version. With model:1,
// model:0 and other:1 listed, model:2 yields model:1 and model:0. The vectors are compared element
// by element, so keeping the listed order is part of the expectation.
TEST(OlderTags, SameRepositoryOtherTagOnly) {
  struct row {
    std::string image;
    strings listed, older;
  };
  // Repositories must match as a whole: modelx does not pass for model, nor models/a/b for
  // models/a, and another port makes another repository. The image's own tag is left out, so a
  // list holding just model:2 yields nothing.
  const row rows[] = {
      {"model:2", {"model:1", "model:2"}, {"model:1"}},
      {"model:2", {"modelx:1"}, {}},
      {"model:2", {"other:1"}, {}},
      {"model:2", {}, {}},
      {"model:2", {"model:2"}, {}},
      {"model:2", {"model:1", "model:0", "other:1"}, {"model:1", "model:0"}},
      // A registry port is part of the repository, not a tag.
      {"127.0.0.1:5000/models/a:2",
       {"127.0.0.1:5000/models/a:1", "127.0.0.1:5000/models/b:1", "127.0.0.1:5000/other:1"},
       {"127.0.0.1:5000/models/a:1"}},
      {"127.0.0.1:5000/models/a:2", {"127.0.0.1:5001/models/a:1"}, {}},
      {"models/a:2", {"models/a:1", "models/a/b:1"}, {"models/a:1"}},
      // Without a tag, or pinned by digest, nothing counts as older.
      {"model", {"model:1", "model:latest"}, {}},
      {"model@sha256:abcd", {"model:1"}, {}},
      {"model:", {"model:1"}, {}},
  };
  for (const auto& r : rows) EXPECT_EQ(older_tags(r.listed, r.image), r.older) << r.image;
}

// The text has the form of a JSON array with a space after the comma, which a plain json dump
// would not write. An empty list still gives the brackets.
TEST(OlderTags, QuotedList) {
  EXPECT_EQ(quoted_tag_list({"model:1"}), R"(["model:1"])");
  EXPECT_EQ(quoted_tag_list({"a:1", "a:2"}), R"(["a:1", "a:2"])");
  EXPECT_EQ(quoted_tag_list({}), "[]");
}

// Two conditions must hold together: a name with the job prefix, and a state of exited, created or
// dead. A summary that lacks Names or State is not removable, so a container whose state is
// unknown stays in place.
TEST(RemovableJobContainer, OnlyStoppedJobContainers) {
  struct row {
    json summary;
    bool removable;
  };
  // The leading slash counts: /mervane-7 passes and mervane-7 does not. The braces build a JSON
  // object because each inner pair begins with a string; the braces around the name make an array
  // of one.
  const row rows[] = {
      {{{"Id", "1"}, {"Names", {"/mervane-7"}}, {"State", "exited"}}, true},
      {{{"Id", "1"}, {"Names", {"/mervane-7"}}, {"State", "created"}}, true},
      {{{"Id", "1"}, {"Names", {"/mervane-7"}}, {"State", "dead"}}, true},
      {{{"Id", "1"}, {"Names", {"/mervane-7"}}, {"State", "running"}}, false},
      {{{"Id", "1"}, {"Names", {"/mervane-7"}}, {"State", "paused"}}, false},
      {{{"Id", "1"}, {"Names", {"/mervane-7"}}, {"State", "restarting"}}, false},
      {{{"Id", "1"}, {"Names", {"/user-box"}}, {"State", "exited"}}, false},
      {{{"Id", "1"}, {"Names", {"mervane-7"}}, {"State", "exited"}}, false},
      {{{"Id", "1"}, {"Names", json::array()}, {"State", "exited"}}, false},
      {{{"Id", "1"}, {"State", "exited"}}, false},
      {{{"Id", "1"}, {"Names", {"/mervane-7"}}}, false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(is_removable_job_container(r.summary), r.removable) << r.summary;
}

// Base reply that the image tests copy and alter. It carries a member the record does not keep
// (Extra) and labels written b before a, and it returns a new value on each call, so changes
// cannot leak from one row into the next.
json engine_image() {
  return json::parse(R"({
    "Containers": -1, "Created": 1700000000, "Id": "sha256:aa", "Labels": {"b": "2", "a": "1"},
    "ParentId": "", "RepoDigests": ["m@sha256:bb"], "RepoTags": ["m:1"], "SharedSize": -1,
    "Size": 4200, "VirtualSize": 4200, "Extra": true})");
}

// The whole dump is compared as text, because member order is part of the contract. Id comes first
// and Containers last, whatever the order in the reply; labels come out sorted by key, and Extra
// is dropped.
TEST(ImageSummaries, EngineKeysInOrder) {
  auto images = read_image_summaries(json::array({engine_image()}));
  ASSERT_TRUE(images.ok()) << images.error();
  EXPECT_EQ(image_summaries_json(*images).dump(),
            R"([{"Id":"sha256:aa","ParentId":"","RepoTags":["m:1"],"RepoDigests":["m@sha256:bb"],)"
            R"("Created":1700000000,"Size":4200,"SharedSize":-1,"VirtualSize":4200,)"
            R"("Labels":{"a":"1","b":"2"},"Containers":-1}])");
  EXPECT_EQ((*images)[0].repo_tags(), strings{"m:1"});
}

// Null and absent are different things here. Labels, RepoTags and RepoDigests accept null and are
// then written as empty, but removing RepoDigests or Labels is an error. VirtualSize and Manifests
// are optional, and null leaves them out of the record.
TEST(ImageSummaries, NullsAndAbsentOptionalMembers) {
  struct row {
    const char* what;
    // Edits a fresh copy of the base image in place, so a row states just its difference from a
    // good reply.
    std::function<void(json&)> change;
    std::string expect;  // a piece of the written record, or "!" + a piece of the error
  };
  // The pieces include the neighbouring member to show that something was left out:
  // "SharedSize":-1,"Labels" can match only when VirtualSize is not written between the two.
  const row rows[] = {
      {"Labels null", [](json& j) { j["Labels"] = nullptr; }, R"("Labels":{})"},
      {"RepoTags null", [](json& j) { j["RepoTags"] = nullptr; }, R"("RepoTags":[])"},
      {"RepoDigests null", [](json& j) { j["RepoDigests"] = nullptr; }, R"("RepoDigests":[])"},
      {"no VirtualSize", [](json& j) { j.erase("VirtualSize"); }, R"("SharedSize":-1,"Labels")"},
      {"VirtualSize null", [](json& j) { j["VirtualSize"] = nullptr; },
       R"("SharedSize":-1,"Labels")"},
      {"no RepoDigests", [](json& j) { j.erase("RepoDigests"); }, "!missing field `RepoDigests`"},
      {"no Labels", [](json& j) { j.erase("Labels"); }, "!missing field `Labels`"},
      {"Size as text", [](json& j) { j["Size"] = "1"; }, "!invalid type: string, expected i64"},
      {"tag not text", [](json& j) { j["RepoTags"] = {1}; },
       "!expected a string at [1].RepoTags[0]"},
      {"Manifests",
       [](json& j) {
         // Shows the nested rules at once: members are put into the record's order (ID before
         // Available, Total before Content, architecture before os), the empty annotations object
         // is dropped, and a null Containers inside ImageData becomes an empty array.
         j["Manifests"] = json::parse(R"([{"Available": true, "ID": "sha256:cc",
           "Descriptor": {"mediaType": "m", "digest": "sha256:cc", "size": 9, "annotations": {}},
           "Size": {"Content": 2, "Total": 3}, "Kind": "image",
           "ImageData": {"Containers": null, "Platform": {"os": "linux", "architecture": "amd64"},
                         "Size": {"Unpacked": 7}}}])");
       },
       R"("Containers":-1,"Manifests":[{"ID":"sha256:cc","Descriptor":{"mediaType":"m",)"
       R"("digest":"sha256:cc","size":9},"Available":true,"Size":{"Total":3,"Content":2},)"
       R"("Kind":"image","ImageData":{"Platform":{"architecture":"amd64","os":"linux"},)"
       R"("Containers":[],"Size":{"Unpacked":7}}}]})"},
      {"Manifests null", [](json& j) { j["Manifests"] = nullptr; }, R"("Containers":-1})"},
  };
  for (const auto& r : rows) {
    json image = engine_image();
    r.change(image);
    // The unchanged image goes first so that the altered one has index 1. The error for a tag that
    // is not text must then read [1].RepoTags[0], which proves that the path names the right list
    // entry.
    auto images = read_image_summaries(json::array({engine_image(), image}));
    // The mark only selects the branch; substr(1) removes it before the search in the error text.
    if (r.expect.starts_with("!")) {
      ASSERT_FALSE(images.ok()) << r.what;
      EXPECT_NE(images.error().find(r.expect.substr(1)), std::string::npos) << images.error();
    } else {
      ASSERT_TRUE(images.ok()) << r.what << ": " << images.error();
      // Looks at the second record alone, since the unchanged first one could contain the expected
      // piece by itself.
      EXPECT_NE(image_summaries_json(*images)[1].dump().find(r.expect), std::string::npos)
          << r.what << ": " << image_summaries_json(*images)[1].dump();
    }
  }
}

// An empty array is a valid answer and is written back as one, whereas a reply that is not an
// array is an error.
TEST(ImageSummaries, EmptyListAndWrongReply) {
  auto empty = read_image_summaries(json::array());
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(image_summaries_json(*empty).dump(), "[]");
  EXPECT_FALSE(read_image_summaries(json::object()).ok());
}

TEST(DistributionInspect, DescriptorAndPlatforms) {
  auto inspect = read_distribution_inspect(json::parse(R"({
    "Platforms": [{"os": "linux", "architecture": "amd64", "os.features": null, "variant": "v8"}],
    "Descriptor": {"size": 528, "digest": "sha256:dd",
                   "mediaType": "application/vnd.docker.distribution.manifest.v2+json"}})"));
  ASSERT_TRUE(inspect.ok()) << inspect.error();
  // The descriptor is reordered to mediaType, digest, size, and the platform to architecture
  // before os. The null os.features disappears while variant, which has a value, is kept.
  EXPECT_EQ(inspect->dump(),
            R"({"Descriptor":{"mediaType":"application/vnd.docker.distribution.manifest.v2+json",)"
            R"("digest":"sha256:dd","size":528},"Platforms":[{"architecture":"amd64","os":"linux",)"
            R"("variant":"v8"}]})");
  // An empty Descriptor with no Platforms beside it is an error, not an empty record.
  EXPECT_FALSE(read_distribution_inspect(json::parse(R"({"Descriptor": {}})")).ok());
}

// A member that is absent or null is left out, but an empty object is kept: "progressDetail":{}
// stays, while "id":null vanishes. The image name is not in the engine's item; it comes from the
// caller and is written first.
TEST(PullProgress, CompactWithAbsentMembersLeftOut) {
  struct row {
    std::string item, record;
  };
  const row rows[] = {
      {R"({"status":"Pulling from models/a","id":"2"})",
       R"({"imageName":"m:2","id":"2","status":"Pulling from models/a"})"},
      {R"({"status":"Downloading","progressDetail":{"current":10,"total":20},"progress":"[=> ]","id":"0123456789ab"})",
       R"({"imageName":"m:2","id":"0123456789ab","status":"Downloading","progress":"[=> ]",)"
       R"("progressDetail":{"current":10,"total":20}})"},
      {R"({"status":"Pull complete","progressDetail":{},"id":"0123456789ab"})",
       R"({"imageName":"m:2","id":"0123456789ab","status":"Pull complete","progressDetail":{}})"},
      {R"({"status":"Digest: sha256:ee"})", R"({"imageName":"m:2","status":"Digest: sha256:ee"})"},
      {R"({"status":"Extracting","progressDetail":{"total":5},"id":null,"progress":null})",
       R"({"imageName":"m:2","status":"Extracting","progressDetail":{"total":5}})"},
      {R"({"errorDetail":{"message":"boom","code":5},"error":"boom"})",
       R"({"imageName":"m:2","error":"boom","errorDetail":{"code":5,"message":"boom"}})"},
      {R"({"errorDetail":{},"error":"x"})", R"({"imageName":"m:2","error":"x","errorDetail":{}})"},
      {R"({})", R"({"imageName":"m:2"})"},
  };
  for (const auto& r : rows) {
    auto progress = read_pull_progress("m:2", json::parse(r.item));
    ASSERT_TRUE(progress.ok()) << r.item << ": " << progress.error();
    auto text = pull_progress_json(*progress);
    // Writing returns a result as well, because it can fail on text that is not UTF-8.
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, r.record);
  }
}

// A wrong type is refused at any depth: the item itself, a direct member, or one inside
// progressDetail or errorDetail. A code of 1.5 is a number but not an integer, so it fails too.
TEST(PullProgress, ItemsOfOtherShapesAreRefused) {
  for (const char* item :
       {R"([])", R"("x")", R"({"status":5})", R"({"progressDetail":[]})",
        R"({"progressDetail":{"current":"1"}})", R"({"errorDetail":{"code":1.5}})"}) {
    EXPECT_FALSE(read_pull_progress("m:2", json::parse(item)).ok()) << item;
  }
}

// The record is filled by hand because the JSON parser rejects ill-formed UTF-8, so such text
// could not come through read_pull_progress here. The bytes ff and fe occur nowhere in UTF-8. The
// failure has to come back as an error with a message; an exception would fail the test.
TEST(PullProgress, TextThatIsNotUtf8CannotBeWritten) {
  image_pull_progress progress;
  progress.image_name = "m:2";
  progress.status = std::string("\xff\xfe");
  auto text = pull_progress_json(progress);
  ASSERT_FALSE(text.ok());
  EXPECT_FALSE(text.error().empty());
}

}  // namespace

namespace {

// Runs a fresh splitter over the pieces and gathers its lines in order.
std::vector<std::string> split(const std::vector<std::string>& pieces) {
  json_lines lines;
  std::vector<std::string> out;
  // The callback receives a view, which owns no text, so each line is copied into a string before
  // the splitter goes on.
  auto each = [&](std::string_view line) { out.emplace_back(line); };
  for (const auto& piece : pieces) lines.feed(piece, each);
  // Hands over a last line that had no line feed; without this call {"b":2} at the end of the
  // second row would be lost.
  lines.finish(each);
  return out;
}

TEST(JsonLines, LinesAcrossPieces) {
  struct row {
    std::vector<std::string> pieces;
    strings lines;
  };
  // Piece borders carry no meaning: in the second row the carriage return ends one piece and the
  // line feed starts the next, yet the line comes out without either. Lines that are empty or hold
  // just spaces are skipped, and empty pieces change nothing.
  const row rows[] = {
      {{"{\"a\":1}\r\n{\"b\":2}\r\n"}, {"{\"a\":1}", "{\"b\":2}"}},
      {{"{\"a\"", ":1}\r", "\n{\"b\":2}"}, {"{\"a\":1}", "{\"b\":2}"}},
      {{"{\"a\":1}\n", "\r\n", "  \n", "{\"b\":2}\n"}, {"{\"a\":1}", "{\"b\":2}"}},
      {{"", "{", "}", ""}, {"{}"}},
      {{}, {}},
  };
  for (const auto& r : rows) EXPECT_EQ(split(r.pieces), r.lines);
}

// References and ids are percent-encoded, so their text stays inside one path segment or one query
// value. In m:1&tag=x the & becomes %26 and the = becomes %3D, which leaves the request's own tag
// parameter empty.
TEST(ImageRequests, ReferencesCannotChangeTheRequest) {
  struct row {
    docker::engine_request request;
    std::string target;
  };
  // The filters value is encoded JSON: %7B%22dangling%22%3A%5B%22false%22%5D%7D reads
  // {"dangling":["false"]}. Optional arguments show up only when given: stop has no t without a
  // timeout, and the forced removals add their query.
  const row rows[] = {
      {image_requests::list_images(),
       "/images/json?all=true&filters=%7B%22dangling%22%3A%5B%22false%22%5D%7D&digests=false"},
      {image_requests::distribution_inspect("127.0.0.1:5000/models/a:2"),
       "/distribution/127.0.0.1%3A5000%2Fmodels%2Fa%3A2/json"},
      {image_requests::inspect_image("a?x=1#y"), "/images/a%3Fx%3D1%23y/json"},
      {container_requests::containers_of("sha256:aa"),
       "/containers/"
       "json?all=true&size=false&filters=%7B%22ancestor%22%3A%5B%22sha256%3Aaa%22%5D%7D"},
      {container_requests::containers_named(docker::job_name_pattern()),
       "/containers/json?all=true&size=false&filters=%7B%22name%22%3A%5B%22mervane*%22%5D%7D"},
      {container_requests::stop_container("ab12"), "/containers/ab12/stop"},
      {container_requests::stop_container("ab12", std::chrono::seconds(8)),
       "/containers/ab12/stop?t=8"},
      {container_requests::remove_container("../x"), "/containers/..%2Fx"},
      {container_requests::remove_container("a b", true), "/containers/a%20b?force=true"},
      {image_requests::remove_image("m:1", false), "/images/m%3A1"},
      {image_requests::remove_image("m:1", true), "/images/m%3A1?force=true&noprune=false"},
      {image_requests::pull("m:1&tag=x"),
       "/images/create?fromImage=m%3A1%26tag%3Dx&fromSrc=&repo=&tag=&platform="},
  };
  for (const auto& r : rows) EXPECT_EQ(r.request.target, r.target);
  // The rows compare targets alone, so the methods are checked here: pull and stop are POST, both
  // removals DELETE.
  EXPECT_EQ(image_requests::pull("m:1").method, boost::beast::http::verb::post);
  EXPECT_EQ(image_requests::remove_image("m:1", true).method, boost::beast::http::verb::delete_);
  EXPECT_EQ(container_requests::stop_container("a").method, boost::beast::http::verb::post);
  EXPECT_EQ(container_requests::remove_container("a").method, boost::beast::http::verb::delete_);
}

}  // namespace
