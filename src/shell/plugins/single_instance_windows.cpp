// Windows body of the single-instance hand-over (not part of the Linux
// build). The running copy of this session holds the named mutex
// "Local\{identifier}-sim" and listens on the named pipe
// "\\.\pipe\{identifier}-sic-{session id}", which only this user may open
// and no other computer may reach. A later launch that finds the mutex
// writes its text into the pipe and ends; one that finds the mutex but no
// pipe (the running copy is starting or ending) tries again for a while.
#include "shell/plugins/single_instance.hpp"

#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace shell::plugins {
namespace {

constexpr std::size_t max_handover = 1 << 20;
// How long a launch waits for a busy pipe before it looks again.
constexpr DWORD busy_pipe_wait_ms = 2000;
constexpr DWORD pipe_buffer = 64 * 1024;
// A launch that finds the mutex but no pipe tries again this often, 100 ms apart.
constexpr int claim_attempts = 50;

std::string error_text(DWORD code) { return "error " + std::to_string(code); }

struct handle_closer {
  void operator()(HANDLE h) const {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};
using unique_handle = std::unique_ptr<void, handle_closer>;

// The user a process runs as, as SID text.
result<std::wstring> process_user(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return fail(error_text(GetLastError()));
  unique_handle held(token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<std::uint8_t> buffer(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    return fail(error_text(GetLastError()));
  }
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
    return fail(error_text(GetLastError()));
  }
  std::wstring out(text);
  LocalFree(text);
  return out;
}

struct object_names {
  std::wstring mutex;
  std::wstring pipe;
};

object_names names_for(const std::filesystem::path& folder) {
  const std::wstring id = folder.filename().wstring();
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  return {L"Local\\" + id + L"-sim", L"\\\\.\\pipe\\" + id + L"-sic-" + std::to_wstring(session)};
}

// Full access for this user alone, nothing inherited.
struct owner_only_security {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};

  owner_only_security() = default;
  owner_only_security(const owner_only_security&) = delete;
  owner_only_security& operator=(const owner_only_security&) = delete;
  ~owner_only_security() {
    if (descriptor) LocalFree(descriptor);
  }

  status make(const std::wstring& user) {
    const std::wstring sddl = L"D:P(A;;GA;;;" + user + L")";
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
      return fail(error_text(GetLastError()));
    }
    attributes.lpSecurityDescriptor = descriptor;
    return ok_status();
  }
};

HANDLE create_pipe_instance(const std::wstring& name, SECURITY_ATTRIBUTES* security, bool first) {
  return CreateNamedPipeW(
      name.c_str(),
      PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
      PIPE_UNLIMITED_INSTANCES, pipe_buffer, pipe_buffer, 0, security);
}

class pipe_listener : public instance_listener {
 public:
  pipe_listener(std::wstring name, std::unique_ptr<owner_only_security> security,
                unique_handle mutex, unique_handle first, unique_handle stop,
                unique_handle io_event, std::function<void(std::string)> on_text, DWORD deadline_ms)
      : m_name(std::move(name)),
        m_security(std::move(security)),
        m_mutex(std::move(mutex)),
        m_stop(std::move(stop)),
        m_io_event(std::move(io_event)),
        m_on_text(std::move(on_text)),
        m_deadline_ms(deadline_ms) {
    m_thread = std::thread([this, pipe = first.release()] { serve(pipe); });
  }
  ~pipe_listener() override {
    SetEvent(m_stop.get());
    m_thread.join();
  }

 private:
  enum class wait_result { done, stopped, timed_out };

  // Waits for the overlapped operation on `pipe`; a stop or the time limit
  // cancels it.
  wait_result wait_for_io(HANDLE pipe, OVERLAPPED& o, DWORD limit_ms, DWORD& transferred,
                          DWORD& error) {
    HANDLE waits[2] = {o.hEvent, m_stop.get()};
    const DWORD which = WaitForMultipleObjects(2, waits, FALSE, limit_ms);
    if (which != WAIT_OBJECT_0) {
      CancelIoEx(pipe, &o);
      GetOverlappedResult(pipe, &o, &transferred, TRUE);
      return which == WAIT_TIMEOUT ? wait_result::timed_out : wait_result::stopped;
    }
    error = GetOverlappedResult(pipe, &o, &transferred, FALSE) ? ERROR_SUCCESS : GetLastError();
    return wait_result::done;
  }

  void serve(HANDLE pipe) {
    while (true) {
      OVERLAPPED o{};
      o.hEvent = m_io_event.get();
      ResetEvent(o.hEvent);
      DWORD error = ConnectNamedPipe(pipe, &o) ? ERROR_PIPE_CONNECTED : GetLastError();
      if (error == ERROR_IO_PENDING) {
        DWORD ignored = 0;
        if (wait_for_io(pipe, o, INFINITE, ignored, error) != wait_result::done) {
          CloseHandle(pipe);
          return;
        }
        if (error == ERROR_SUCCESS) error = ERROR_PIPE_CONNECTED;
      }
      // The next instance exists before this one goes, so a launch never
      // finds the pipe missing while the copy runs.
      HANDLE next = create_pipe_instance(m_name, &m_security->attributes, false);
      bool stopped = false;
      if (error == ERROR_PIPE_CONNECTED) stopped = !take(pipe);
      DisconnectNamedPipe(pipe);
      CloseHandle(pipe);
      if (stopped) {
        if (next != INVALID_HANDLE_VALUE) CloseHandle(next);
        return;
      }
      if (next == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "single instance: the hand-over pipe cannot be opened again: %s\n",
                     error_text(GetLastError()).c_str());
        return;
      }
      pipe = next;
    }
  }

  // Reads one hand-over to its end within the deadline and passes it on;
  // answers false when the listener is being stopped.
  bool take(HANDLE pipe) {
    const ULONGLONG deadline = GetTickCount64() + m_deadline_ms;
    std::string text;
    char buffer[4096];
    while (text.size() <= max_handover) {
      OVERLAPPED o{};
      o.hEvent = m_io_event.get();
      ResetEvent(o.hEvent);
      DWORD n = 0;
      DWORD error = ReadFile(pipe, buffer, sizeof buffer, &n, &o) ? ERROR_SUCCESS : GetLastError();
      if (error == ERROR_IO_PENDING) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        switch (wait_for_io(pipe, o, left, n, error)) {
          case wait_result::stopped:
            return false;
          case wait_result::timed_out:
            std::fprintf(stderr, "single instance: a hand-over took longer than %lu ms\n",
                         static_cast<unsigned long>(m_deadline_ms));
            return true;
          case wait_result::done:
            break;
        }
      }
      if (error == ERROR_BROKEN_PIPE) {  // the launch wrote everything and closed
        m_on_text(std::move(text));
        return true;
      }
      if (error != ERROR_SUCCESS && error != ERROR_MORE_DATA) {
        std::fprintf(stderr, "single instance: a hand-over broke off: %s\n",
                     error_text(error).c_str());
        return true;
      }
      text.append(buffer, n);
    }
    std::fprintf(stderr, "single instance: refused a hand-over of more than %zu bytes\n",
                 max_handover);
    return true;
  }

  std::wstring m_name;
  std::unique_ptr<owner_only_security> m_security;
  unique_handle m_mutex;  // held for the copy's life: it marks the running copy
  unique_handle m_stop;
  unique_handle m_io_event;
  std::function<void(std::string)> m_on_text;
  // How long one hand-over may take, from the connection to its last byte.
  DWORD m_deadline_ms;
  std::thread m_thread;
};

enum class send_outcome { sent, nobody_listens, failed };

// Hands the text to the copy that listens on the pipe, once the pipe is
// known to belong to this user.
send_outcome send_text(const std::wstring& pipe_name, const std::wstring& user,
                       const std::string& text, std::string& error) {
  HANDLE pipe = CreateFileW(pipe_name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return send_outcome::nobody_listens;
    if (code == ERROR_PIPE_BUSY) {
      WaitNamedPipeW(pipe_name.c_str(), busy_pipe_wait_ms);
      return send_outcome::nobody_listens;  // tried again by the caller
    }
    error = error_text(code);
    return send_outcome::failed;
  }
  unique_handle held(pipe);
  ULONG server = 0;
  if (!GetNamedPipeServerProcessId(pipe, &server)) {
    error = error_text(GetLastError());
    return send_outcome::failed;
  }
  unique_handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, server));
  auto owner = process ? process_user(process.get())
                       : result<std::wstring>(fail(error_text(GetLastError())));
  if (!owner || *owner != user) {
    error = "the hand-over pipe belongs to another user";
    return send_outcome::failed;
  }
  std::size_t written = 0;
  while (written < text.size()) {
    DWORD n = 0;
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(text.size() - written, pipe_buffer));
    if (!WriteFile(pipe, text.data() + written, chunk, &n, nullptr) || n == 0) {
      error = error_text(GetLastError());
      return send_outcome::failed;
    }
    written += n;
  }
  // Returns once the running copy has read everything.
  FlushFileBuffers(pipe);
  return send_outcome::sent;
}

}  // namespace

// The objects are named after the identifier; there is no folder.
std::filesystem::path instance_folder(std::string_view identifier) {
  return std::filesystem::path(identifier);
}

result<instance_claim> claim_instance(const std::filesystem::path& folder, const std::string& text,
                                      std::function<void(std::string)> on_text,
                                      std::chrono::milliseconds handover_deadline) {
  const object_names names = names_for(folder);
  auto user = process_user(GetCurrentProcess());
  if (!user) return fail("Failed to claim the single instance: " + user.error());
  std::string error;
  for (int attempt = 0; attempt < claim_attempts; ++attempt) {
    HANDLE created = CreateMutexW(nullptr, FALSE, names.mutex.c_str());
    const DWORD code = GetLastError();
    if (!created) return fail("Failed to claim the single instance: " + error_text(code));
    unique_handle mutex(created);
    if (code != ERROR_ALREADY_EXISTS) {
      auto security = std::make_unique<owner_only_security>();
      if (auto made = security->make(*user); !made)
        return fail("Failed to claim the single instance: " + made.error());
      unique_handle first(create_pipe_instance(names.pipe, &security->attributes, true));
      if (first.get() == INVALID_HANDLE_VALUE) {
        return fail("Failed to claim the single instance: the hand-over pipe cannot be made: " +
                    error_text(GetLastError()));
      }
      unique_handle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
      unique_handle io_event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
      if (!stop || !io_event)
        return fail("Failed to claim the single instance: " + error_text(GetLastError()));
      return instance_claim{std::make_unique<pipe_listener>(
          names.pipe, std::move(security), std::move(mutex), std::move(first), std::move(stop),
          std::move(io_event), std::move(on_text), static_cast<DWORD>(handover_deadline.count()))};
    }
    switch (send_text(names.pipe, *user, text, error)) {
      case send_outcome::sent:
        return instance_claim{};
      case send_outcome::failed:
        return fail("Failed to reach the running copy: " + error);
      case send_outcome::nobody_listens:
        break;
    }
    // The running copy is starting or ending: let go of the mutex, so that
    // it can vanish with that copy, and look again.
    mutex.reset();
    Sleep(100);
  }
  return fail("Failed to reach the running copy: it does not answer");
}

}  // namespace shell::plugins
