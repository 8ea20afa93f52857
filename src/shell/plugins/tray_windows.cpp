// Windows body of the tray icon (not part of the Linux build): an icon in
// the notification area, owned by a hidden window of its own that receives
// its mouse messages (not a message-only window: that one can neither take
// the foreground for the pop-up menu nor hear Explorer's broadcast). A left click reaches the page
// (and opens the menu when asked to), a right click opens the menu as a pop-up menu. Everything
// here runs on the main thread, which runs the message loop.
#include "shell/plugins/tray.hpp"

#include <windows.h>
#include <shellapi.h>

#include <vector>

namespace shell::plugins {
namespace {

constexpr UINT icon_message = WM_APP + 1;
constexpr UINT icon_id = 1;
constexpr const wchar_t* window_class = L"ZevaTrayIconWindow";

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  int length =
      MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), length);
  return out;
}

std::string last_error_text() { return "error " + std::to_string(GetLastError()); }

// A colour icon with its alpha channel from the RGBA pixels: a top-down
// 32-bit DIB (BGRA) and an all-zero mask.
HICON icon_from_rgba(const image_resource& image) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = static_cast<LONG>(image.width);
  header.bV5Height = -static_cast<LONG>(image.height);
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header),
                                   DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!color) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    out[i] = image.rgba[i + 2];
    out[i + 1] = image.rgba[i + 1];
    out[i + 2] = image.rgba[i];
    out[i + 3] = image.rgba[i + 3];
  }
  std::vector<std::uint8_t> zeros(((image.width + 15) / 16) * 2 * image.height, 0);
  HBITMAP mask = CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1,
                              zeros.data());
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
  DeleteObject(color);
  if (mask) DeleteObject(mask);
  return icon;
}

class notification_icon : public tray_icon {
 public:
  notification_icon(shell::app_handle& app, tray_options options)
      : m_app(app), m_options(std::move(options)) {}

  ~notification_icon() override {
    if (m_window) {
      NOTIFYICONDATAW data = base_data();
      Shell_NotifyIconW(NIM_DELETE, &data);
      DestroyWindow(m_window);
    }
    if (m_icon) DestroyIcon(m_icon);
  }

  status start() {
    static const ATOM registered = [] {
      WNDCLASSEXW c{};
      c.cbSize = sizeof c;
      c.lpfnWndProc = on_message;
      c.hInstance = GetModuleHandleW(nullptr);
      c.lpszClassName = window_class;
      return RegisterClassExW(&c);
    }();
    if (!registered) return fail("Failed to create the tray icon: " + last_error_text());
    m_window = CreateWindowExW(WS_EX_TOOLWINDOW, window_class, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                               nullptr, GetModuleHandleW(nullptr), this);
    if (!m_window) return fail("Failed to create the tray icon: " + last_error_text());
    if (m_options.icon) m_icon = icon_from_rgba(*m_options.icon);
    if (!add()) return fail("Failed to create the tray icon: the notification area refused it");
    return ok_status();
  }

  void set_menu(std::shared_ptr<menu_resource> menu) override { m_options.menu = std::move(menu); }

 private:
  NOTIFYICONDATAW base_data() const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = m_window;
    data.uID = icon_id;
    return data;
  }

  bool add() {
    NOTIFYICONDATAW data = base_data();
    data.uFlags = NIF_MESSAGE | NIF_TIP | (m_icon ? NIF_ICON : 0);
    data.uCallbackMessage = icon_message;
    data.hIcon = m_icon;
    const std::wstring tip = wide(m_options.tooltip).substr(0, std::size(data.szTip) - 1);
    tip.copy(data.szTip, tip.size());
    return Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
  }

  void click(const char* button) {
    if (m_options.handler_event.empty()) return;
    POINT at{};
    GetCursorPos(&at);
    m_app.emit(m_options.handler_event, tray_click_event(m_options.id, at.x, at.y, button));
  }

  // The pop-up menu at the pointer; the chosen entry is handled once the
  // menu has closed.
  void open_menu() {
    if (!m_options.menu) return;
    auto menu = m_options.menu;  // the entry may replace the tray's menu or end the loop
    HMENU popup = CreatePopupMenu();
    if (!popup) return;
    for (std::size_t i = 0; i < menu->entries.size(); ++i) {
      const menu_entry& e = menu->entries[i];
      if (e.type == menu_entry::kind::separator) {
        AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
      } else {
        const UINT flags = MF_STRING | (e.enabled ? MF_ENABLED : MF_GRAYED);
        AppendMenuW(popup, flags, static_cast<UINT_PTR>(i + 1), wide(e.text).c_str());
      }
    }
    POINT at{};
    GetCursorPos(&at);
    // The window must be in the foreground, or the menu does not close when
    // the user clicks elsewhere.
    SetForegroundWindow(m_window);
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(
        popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, m_window, nullptr));
    PostMessageW(m_window, WM_NULL, 0, 0);
    DestroyMenu(popup);
    if (chosen > 0) choose_menu_entry(m_app, *menu, chosen - 1);
  }

  void on_icon_event(UINT event) {
    switch (event) {
      case WM_LBUTTONUP:
        click("Left");
        if (m_options.menu_on_left_click) open_menu();
        break;
      case WM_RBUTTONUP:
        click("Right");
        open_menu();
        break;
      case WM_MBUTTONUP:
        click("Middle");
        break;
      default:
        break;
    }
  }

  static LRESULT CALLBACK on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Explorer announces a new notification area (after a restart of its
    // own) with this message; the icon is added to it again.
    static const UINT taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<notification_icon*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == icon_message && LOWORD(wparam) == icon_id) {
      self->on_icon_event(LOWORD(lparam));
      return 0;
    }
    if (self && taskbar_created != 0 && message == taskbar_created) {
      self->add();
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  shell::app_handle& m_app;
  tray_options m_options;
  HWND m_window = nullptr;
  HICON m_icon = nullptr;
};

}  // namespace

result<std::shared_ptr<tray_icon>> create_tray_icon(shell::app_handle& app, tray_options options) {
  auto icon = std::make_shared<notification_icon>(app, std::move(options));
  if (auto started = icon->start(); !started) return std::move(started).take_failure();
  return std::shared_ptr<tray_icon>(std::move(icon));
}

}  // namespace shell::plugins
