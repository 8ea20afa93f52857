#include <gtk/gtk.h>

#include "shell/plugins/dialog.hpp"

namespace shell::plugins {

bool show_message_dialog(const message_dialog& d) {
  const GtkMessageType type = d.kind == "error"     ? GTK_MESSAGE_ERROR
                              : d.kind == "warning" ? GTK_MESSAGE_WARNING
                              : d.reject_label.empty() ? GTK_MESSAGE_INFO
                                                       : GTK_MESSAGE_QUESTION;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", d.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), d.title.c_str());
  if (!d.reject_label.empty()) gtk_dialog_add_button(GTK_DIALOG(dialog), d.reject_label.c_str(), GTK_RESPONSE_REJECT);
  gtk_dialog_add_button(GTK_DIALOG(dialog), d.accept_label.c_str(), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response == GTK_RESPONSE_ACCEPT;
}

std::vector<std::string> show_file_dialog(const file_dialog& d) {
  const GtkFileChooserAction action = d.save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : d.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(d.title.c_str(), nullptr, action, nullptr, nullptr);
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
  std::vector<std::string> chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(files);
    for (GSList* n = names; n; n = n->next) {
      chosen.emplace_back(static_cast<char*>(n->data));
      g_free(n->data);
    }
    g_slist_free(names);
  }
  g_object_unref(chooser);
  return chosen;
}

}  // namespace shell::plugins
