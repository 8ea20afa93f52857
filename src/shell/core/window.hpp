// One web-view window, as the rest of the program sees it.
#pragma once

#include <string>

#include "result.hpp"
#include "shell/core/page_call.hpp"

namespace shell {

class window {
 public:
  virtual ~window() = default;

  virtual const std::string& label() const = 0;

  // Any thread. The script is evaluated in the window's page on the main
  // thread: at once when called there, else queued behind the scripts the
  // calling thread handed over before. Never waits for the script, never
  // reads its result.
  virtual void eval(std::string script) = 0;
  // Any thread. The same for a call of a page-global function, in the same
  // order as the scripts; a droppable call may be left out when the page
  // falls behind (a line then says how many were).
  virtual void call(page_call call) = 0;

  // Main thread only.
  virtual status show() = 0;
  virtual status hide() = 0;
  // Brings the window to the front, only when it is visible and not
  // minimised.
  virtual status set_focus() = 0;
  virtual status close() = 0;
  virtual bool is_visible() const = 0;
};

}  // namespace shell
