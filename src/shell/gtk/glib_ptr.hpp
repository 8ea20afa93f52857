// Ownership of GLib-owned things: a unique_ptr whose deleter is the thing's
// own release function, so no reference or copy is released by hand.
#pragma once

#include <glib-object.h>

#include <memory>

namespace shell::gtk {

template <auto release>
struct glib_release {
  template <class T>
  void operator()(T* owned) const {
    release(owned);
  }
};

// Holds one reference (or the one copy) of `T`, released with `release`.
template <class T, auto release>
using glib_ptr = std::unique_ptr<T, glib_release<release>>;

// Holds one reference of a GObject.
template <class T>
using gobject_ptr = glib_ptr<T, g_object_unref>;

// A text or block of memory allocated by GLib.
using glib_text = glib_ptr<gchar, g_free>;

using gbytes_ptr = glib_ptr<GBytes, g_bytes_unref>;

// Takes the error a GLib call fills in through `out()`, and frees it.
class glib_error {
 public:
  glib_error() = default;
  glib_error(const glib_error&) = delete;
  glib_error& operator=(const glib_error&) = delete;
  ~glib_error() {
    if (m_error) g_error_free(m_error);
  }

  GError** out() { return &m_error; }
  explicit operator bool() const { return m_error != nullptr; }
  // The error's message, or `otherwise` when no error was set.
  const char* message_or(const char* otherwise) const {
    return m_error ? m_error->message : otherwise;
  }

 private:
  GError* m_error = nullptr;
};

}  // namespace shell::gtk
