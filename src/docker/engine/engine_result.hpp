// What the engine client answers: a value, or the failure's text together
// with the HTTP status of the engine's answer and what kept the client from
// the engine, so that a caller which must tell one failure from another (a
// stop of a container that was not running is answered with 304; advice on
// an engine that cannot be used) reads those, never the text.
#pragma once

#include <string>
#include <utility>

#include "result.hpp"

namespace docker {

// What kept the client from the engine, read from the transport's error
// when the connection failed: the engine's socket (or pipe) refuses this
// user; there is no engine at the address (no socket there, nothing listens
// on it); anything else (an address this client cannot use, a time-out, a
// broken exchange, an error answer).
enum class engine_fault { other, access_denied, no_engine };

// A failed exchange: the text the page is shown, the engine's HTTP status (0
// when no answer came: no connection, a broken exchange, a body that
// stalled) and the fault.
struct engine_failure {
  std::string text;
  unsigned http_status = 0;
  engine_fault fault = engine_fault::other;
};

template <class T>
class engine_result : public result<T> {
 public:
  engine_result(T value) : result<T>(std::move(value)) {}
  engine_result(failure f) : result<T>(std::move(f)) {}
  engine_result(engine_failure f)
      : result<T>(failure{std::move(f.text)}), m_http_status(f.http_status), m_fault(f.fault) {}
  engine_result(result<T> other) : result<T>(std::move(other)) {}

  // The engine's HTTP status when the answer failed with one, else 0.
  unsigned http_status() const { return m_http_status; }
  // What kept the client from the engine when the answer failed.
  engine_fault fault() const { return m_fault; }
  // The failure with its status and fault, for an answer of another type.
  engine_failure take_engine_failure() && {
    return {std::move(*this).take_failure().text, m_http_status, m_fault};
  }

 private:
  unsigned m_http_status = 0;
  engine_fault m_fault = engine_fault::other;
};

using engine_status = engine_result<done>;

}  // namespace docker
