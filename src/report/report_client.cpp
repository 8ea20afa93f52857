#include "report/report_client.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <iostream>
#include <mutex>
#include <thread>

#include "config/settings.hpp"
#include "report/dsn.hpp"
#include "report/envelope.hpp"
#include "report/envelope_transport.hpp"

namespace report {

namespace {

// Reports captured beyond this many unsent ones are dropped.
constexpr std::size_t queue_limit = 64;

}  // namespace

struct client_state {
  using clock = envelope_transport::clock;

  client_state(const report_dsn& address, std::string release_text, std::string extra_ca_file)
      : dsn(address),
        release(std::move(release_text)),
        transport(address, std::move(extra_ca_file)) {}

  const report_dsn dsn;
  const std::string release;
  envelope_transport transport;

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<fatal_event> queue;
  bool closing = false;
  clock::time_point give_up_at = clock::time_point::max();

  std::mutex close_mutex;
  bool closed = false;
  std::thread sender;

  void capture(std::string message) {
    {
      std::lock_guard lock(mutex);
      if (closing || queue.size() >= queue_limit) return;
      queue.push_back(make_fatal_event(std::move(message)));
    }
    wake.notify_one();
  }

  void send_queued() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return closing || !queue.empty(); });
      if (queue.empty() || clock::now() >= give_up_at) return;
      fatal_event event = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      const status sent = transport.post(envelope_body(dsn, release, event), [this] {
        std::lock_guard deadline_lock(mutex);
        return give_up_at;
      });
      if (!sent) std::cerr << sent.error() << '\n';
      lock.lock();
    }
  }

  void close(std::chrono::milliseconds timeout);
};

namespace {

// The client that std::terminate reports through, and the handler it replaced.
std::mutex bound_mutex;
std::shared_ptr<client_state> bound_client;
std::terminate_handler replaced_handler = nullptr;

std::string current_exception_text() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return "terminate called without an active exception";
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    return std::string("uncaught exception: ") + e.what();
  } catch (...) {
    return "uncaught exception of a type that is not std::exception";
  }
}

[[noreturn]] void report_and_terminate() {
  std::shared_ptr<client_state> client;
  std::terminate_handler next = nullptr;
  {
    std::lock_guard lock(bound_mutex);
    client = bound_client;
    next = replaced_handler;
  }
  if (client) {
    client->capture(current_exception_text());
    client->close(default_shutdown_time);
  }
  if (next) next();
  std::abort();
}

void bind_to_terminate(const std::shared_ptr<client_state>& client) {
  std::lock_guard lock(bound_mutex);
  const std::terminate_handler previous = std::set_terminate(report_and_terminate);
  if (previous != report_and_terminate) replaced_handler = previous;
  bound_client = client;
}

void unbind_from_terminate(const client_state* client) {
  std::lock_guard lock(bound_mutex);
  if (bound_client.get() != client) return;
  std::set_terminate(replaced_handler);
  bound_client.reset();
}

}  // namespace

void client_state::close(std::chrono::milliseconds timeout) {
  std::lock_guard close_lock(close_mutex);
  if (closed) return;
  closed = true;
  {
    std::lock_guard lock(mutex);
    closing = true;
    give_up_at = clock::now() + timeout;
  }
  wake.notify_all();
  transport.interrupt();
  // A fault on the sender thread itself cannot wait for that thread.
  if (sender.get_id() == std::this_thread::get_id()) {
    sender.detach();
  } else {
    sender.join();
  }
  unbind_from_terminate(this);
}

report_client::report_client(std::shared_ptr<client_state> state) : m_state(std::move(state)) {}

report_client& report_client::operator=(report_client&& other) noexcept {
  if (this != &other) {
    close();
    m_state = std::move(other.m_state);
  }
  return *this;
}

report_client::~report_client() { close(); }

void report_client::capture_fatal(std::string message) const {
  if (m_state) m_state->capture(std::move(message));
}

void report_client::close(std::chrono::milliseconds timeout) {
  if (!m_state) return;
  m_state->close(timeout);
  m_state.reset();
}

result<report_client> start_client(std::string_view dsn, std::string release) {
  if (dsn.empty()) {
    static std::once_flag said_off;
    std::call_once(said_off, [] {
      std::cerr << "crash reporting is off: no report-service address is set (REPORT_DSN)\n";
    });
    return report_client();
  }
  auto address = parse_dsn(dsn);
  if (!address) return std::move(address).take_failure();
  auto state = std::make_shared<client_state>(*address, std::move(release),
                                              config::setting("EXTRA_CA_FILE"));
  state->sender = std::thread([raw = state.get()] { raw->send_queued(); });
  bind_to_terminate(state);
  return report_client(std::move(state));
}

}  // namespace report
