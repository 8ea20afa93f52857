// What the engine client answers: a value, or the failure's text together
// with the HTTP status of the engine's answer, so that a caller which must
// tell one answer from another (a stop of a container that was not running
// is answered with 304) reads the status, never the text.
#pragma once

#include <string>
#include <utility>

#include "result.hpp"

namespace docker {

// A failed exchange: the text the page is shown, and the engine's HTTP
// status; 0 when no answer came (no connection, a broken exchange, a body
// that stalled).
struct engine_failure {
  std::string text;
  unsigned http_status = 0;
};

template <class T>
class engine_result : public result<T> {
 public:
  engine_result(T value) : result<T>(std::move(value)) {}
  engine_result(failure f) : result<T>(std::move(f)) {}
  engine_result(engine_failure f)
      : result<T>(failure{std::move(f.text)}), m_http_status(f.http_status) {}
  engine_result(result<T> other) : result<T>(std::move(other)) {}

  // The engine's HTTP status when the answer failed with one, else 0.
  unsigned http_status() const { return m_http_status; }
  // The failure with its status, for an answer of another type.
  engine_failure take_engine_failure() && {
    return {std::move(*this).take_failure().text, m_http_status};
  }

 private:
  unsigned m_http_status = 0;
};

using engine_status = engine_result<done>;

}  // namespace docker
