// Stand-ins for login1 and the screen saver on a test bus: they own the two
// well-known names, record every call and answer like the real services.
#pragma once

#include <gio/gio.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct recorded_call {
  std::string interface_name;
  std::string member;
  std::vector<std::string> arguments;
  std::string sender;
};

class fake_inhibit_services {
 public:
  // Connects to the bus at the address and takes the names before returning.
  explicit fake_inhibit_services(const std::string& bus_address);
  ~fake_inhibit_services();
  fake_inhibit_services(const fake_inhibit_services&) = delete;
  fake_inhibit_services& operator=(const fake_inhibit_services&) = delete;

  bool ready() const { return m_ready; }
  std::vector<recorded_call> calls();
  // The other end of the descriptor that login1's Inhibit handed out; -1
  // before that call.
  int sleep_descriptor_peer();

  // Called on the service thread.
  void handle(GDBusMethodInvocation* invocation, const char* interface_name, const char* member,
              GVariant* parameters, const char* sender);

 private:
  void serve(std::string bus_address);

  std::mutex m_mutex;
  std::condition_variable m_started;
  bool m_start_done = false;
  bool m_ready = false;
  std::vector<recorded_call> m_calls;
  int m_peer = -1;
  GMainContext* m_context = nullptr;
  GMainLoop* m_loop = nullptr;
  std::thread m_thread;
};
