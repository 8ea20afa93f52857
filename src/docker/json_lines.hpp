// Splits a streamed body of JSON values, one a line, into its lines as the
// pieces of the body arrive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class json_lines {
 public:
  // Adds a piece of the body; calls `each` with every line it completes,
  // without its line end. Blank lines are skipped.
  template <class F>
  void feed(std::string_view piece, F&& each) {
    std::size_t start = 0;
    for (std::size_t end; (end = piece.find('\n', start)) != std::string_view::npos;
         start = end + 1) {
      std::string_view part = piece.substr(start, end - start);
      if (m_partial.empty()) {
        emit(part, each);
      } else {
        m_partial.append(part);
        emit(m_partial, each);
        m_partial.clear();
      }
    }
    m_partial.append(piece.substr(start));
  }

  // The body has ended: the last line, if it had no line end.
  template <class F>
  void finish(F&& each) {
    emit(m_partial, each);
    m_partial.clear();
  }

 private:
  template <class F>
  static void emit(std::string_view line, F& each) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") != std::string_view::npos) each(line);
  }

  std::string m_partial;
};
