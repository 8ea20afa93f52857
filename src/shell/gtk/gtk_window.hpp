// A GTK window holding one WebKit web view, as a shell window.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell/core/app_handle.hpp"
#include "shell/core/script_queue.hpp"
#include "shell/core/window.hpp"

namespace shell::gtk {

class gtk_window : public window {
 public:
  gtk_window(std::string label, main_thread& main, GtkWidget* toplevel, WebKitWebView* view);
  ~gtk_window() override;

  const std::string& label() const override { return m_label; }
  void eval(std::string script) override;
  void call(page_call call) override;
  // Any thread. Runs `work` on the main thread after the scripts and calls
  // handed over before it have gone to the page.
  void after_pushed(task work);
  status show() override;
  status hide() override;
  status set_focus() override;
  status close() override;
  bool is_visible() const override;

  WebKitWebView* view() const { return m_view; }
  GtkWidget* toplevel() const { return m_toplevel; }
  // Called when GTK destroys the window: later calls become no-ops.
  void forget_widgets();

 private:
  void evaluate_now(const std::string& script);
  void evaluate_batch(script_batch& batch, std::function<void()> finished);

  std::string m_label;
  main_thread& m_main;
  GtkWidget* m_toplevel;
  WebKitWebView* m_view;
  script_queue m_queue;
};

}  // namespace shell::gtk
