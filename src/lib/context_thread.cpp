#include "lib/context_thread.hpp"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <iostream>

namespace {

struct context_job {
  std::optional<app_context> context;
};

void* build(void* data) {
  auto* job = static_cast<context_job*>(data);
  pthread_setname_np(pthread_self(), "create-context");
  try {
    job->context = build_app_context();
  } catch (const std::exception& e) {
    std::cerr << "the generated context failed during its creation: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "the generated context failed during its creation\n";
  }
  return nullptr;
}

}  // namespace

result<std::optional<app_context>> build_context_on_thread() {
  context_job job;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int rc = pthread_attr_setstacksize(&attributes, context_stack_size);
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attributes, build, &job);
  pthread_attr_destroy(&attributes);
  if (rc != 0) {
    return fail(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  }
  pthread_join(thread, nullptr);
  return std::move(job.context);
}
