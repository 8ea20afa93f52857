#include <gtk/gtk.h>

#include "shell/core/ui_thread_check.hpp"
#include "shell/gtk/glib_ptr.hpp"
#include "shell/plugins/dialog.hpp"

namespace shell::plugins {
namespace {

// What a shown dialog answers to, freed with the dialog's signal handler.
template <class Answer>
struct pending_answer {
  std::function<void(Answer)> done;
};

template <class Answer>
void free_pending(gpointer data, GClosure*) {
  delete static_cast<pending_answer<Answer>*>(data);
}

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<pending_answer<bool>*>(data);
  auto done = std::move(pending->done);
  // Destroying the dialog frees `pending`, with the handler.
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (done) done(response == GTK_RESPONSE_ACCEPT);
}

// The chosen files' names, each a GLib text.
void free_names(GSList* names) { g_slist_free_full(names, g_free); }
using name_list = shell::gtk::glib_ptr<GSList, free_names>;

std::vector<std::string> chosen_files(GtkNativeDialog* chooser) {
  std::vector<std::string> chosen;
  name_list names(gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser)));
  for (GSList* n = names.get(); n; n = n->next) chosen.emplace_back(static_cast<char*>(n->data));
  return chosen;
}

// Answers the chooser made by show_file_dialog, whose reference this takes.
void on_file_response(GtkNativeDialog* chooser, gint response, gpointer data) {
  auto* pending = static_cast<pending_answer<std::vector<std::string>>*>(data);
  auto done = std::move(pending->done);
  std::vector<std::string> chosen;
  {
    shell::gtk::gobject_ptr<GtkNativeDialog> owned(chooser);
    if (response == GTK_RESPONSE_ACCEPT) chosen = chosen_files(chooser);
    g_signal_handlers_disconnect_by_data(chooser, data);
    gtk_native_dialog_destroy(chooser);
  }
  if (done) done(std::move(chosen));
}

}  // namespace

void show_message_dialog(const message_dialog& d, std::function<void(bool accepted)> done) {
  expect_ui_thread("a message dialog");
  const GtkMessageType type = d.kind == "error"        ? GTK_MESSAGE_ERROR
                              : d.kind == "warning"    ? GTK_MESSAGE_WARNING
                              : d.reject_label.empty() ? GTK_MESSAGE_INFO
                                                       : GTK_MESSAGE_QUESTION;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE,
                                             "%s", d.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), d.title.c_str());
  if (!d.reject_label.empty())
    gtk_dialog_add_button(GTK_DIALOG(dialog), d.reject_label.c_str(), GTK_RESPONSE_REJECT);
  gtk_dialog_add_button(GTK_DIALOG(dialog), d.accept_label.c_str(), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // Closing the window answers too (GTK_RESPONSE_DELETE_EVENT).
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_message_response),
                        new pending_answer<bool>{std::move(done)}, free_pending<bool>,
                        GConnectFlags{});
  gtk_widget_show(dialog);
}

void show_file_dialog(const file_dialog& d,
                      std::function<void(std::vector<std::string> chosen)> done) {
  expect_ui_thread("a file dialog");
  const GtkFileChooserAction action = d.save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : d.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(d.title.c_str(), nullptr, action, nullptr, nullptr);
  GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_select_multiple(files, d.multiple);
  gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
  if (d.default_path) {
    if (d.save) {
      gtk_file_chooser_set_current_name(files, d.default_path->c_str());
    } else {
      gtk_file_chooser_set_current_folder(files, d.default_path->c_str());
    }
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  using chosen_files = std::vector<std::string>;
  g_signal_connect_data(chooser, "response", G_CALLBACK(on_file_response),
                        new pending_answer<chosen_files>{std::move(done)},
                        free_pending<chosen_files>, GConnectFlags{});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace shell::plugins
