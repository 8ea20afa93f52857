// A value or an English error text. Failures cross module boundaries as
// values of this type, never as exceptions.
#pragma once

#include <string>
#include <utility>
#include <variant>

struct failure {
  std::string text;
};

inline failure fail(std::string text) { return failure{std::move(text)}; }

template <class T>
class result {
 public:
  result(T value) : m_v(std::in_place_index<0>, std::move(value)) {}
  result(failure f) : m_v(std::in_place_index<1>, std::move(f.text)) {}

  bool ok() const { return m_v.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(m_v); }
  const T& value() const& { return std::get<0>(m_v); }
  T&& value() && { return std::get<0>(std::move(m_v)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const std::string& error() const { return std::get<1>(m_v); }
  failure take_failure() && { return failure{std::get<1>(std::move(m_v))}; }

 private:
  std::variant<T, std::string> m_v;
};

// A step with no value of its own.
struct done {};
using status = result<done>;
inline status ok_status() { return done{}; }
