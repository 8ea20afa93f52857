// A stand-in for the NVIDIA management library with fixed answers: two
// devices, the second of which cannot report its memory. Built with
// STANDIN_INIT_FAILS, the library refuses to start.
#include <cstring>

namespace {

// Answers the NVIDIA management library's C calls from a fixed table of two devices, so that the
// loader can be tested without a GPU. The start and shutdown calls raise and lower a counter, and
// the count and handle calls fail while it is zero; the queries check only the handle. A handle is
// a device's index plus one, cast to a pointer, which device_of turns back into a table entry. The
// records are shared with the caller by memory layout, so their field order and sizes must not
// change.
struct memory_record {
  unsigned long long total, free, used;
};
struct utilization_record {
  unsigned int gpu, memory;
};
struct pci_record {
  char bus_id_legacy[16];
  unsigned int domain, bus, device, pci_device_id, pci_sub_system_id;
  char bus_id[32];
};

struct fixed_device {
  const char* name;
  const char* bus_id;
  unsigned long long total, used;
  bool memory_ok;
  unsigned int gpu;
};

const fixed_device devices[] = {
    {"NVIDIA GeForce RTX 4090", "00000000:01:00.0", 25757220864ull, 1073741824ull + 1048575, true,
     37},
    {"NVIDIA RTX A4000", "00000000:41:00.0", 17171480576ull, 0, false, 5},
};
constexpr unsigned int device_count = 2;

constexpr int success = 0;
constexpr int invalid_argument = 2;
constexpr int not_supported = 3;
constexpr int uninitialized = 1;

int started = 0;

const fixed_device* device_of(void* handle) {
  auto index = reinterpret_cast<unsigned long>(handle);
  // Valid handles are 1 and 2, so a null handle, which is 0, is refused, and handle 2 gives
  // devices[1].
  return index >= 1 && index <= device_count ? &devices[index - 1] : nullptr;
}

}  // namespace

extern "C" {

int nvmlInit_v2() {
#ifdef STANDIN_INIT_FAILS
  return 999;
#else
  ++started;
  return success;
#endif
}

int nvmlShutdown() {
  if (started == 0) return uninitialized;
  --started;
  return success;
}

int nvmlDeviceGetCount_v2(unsigned int* count) {
  if (started == 0) return uninitialized;
  *count = device_count;
  return success;
}

int nvmlDeviceGetHandleByIndex_v2(unsigned int index, void** handle) {
  if (started == 0) return uninitialized;
  if (index >= device_count) return invalid_argument;
  *handle = reinterpret_cast<void*>(static_cast<unsigned long>(index) + 1);
  return success;
}

int nvmlDeviceGetPciInfo_v3(void* handle, pci_record* pci) {
  const fixed_device* d = device_of(handle);
  if (!d) return invalid_argument;
  std::memset(pci, 0, sizeof *pci);
  // The record was zeroed before and the last byte is never written, so the text stays terminated.
  std::strncpy(pci->bus_id, d->bus_id, sizeof pci->bus_id - 1);
  return success;
}

int nvmlDeviceGetName(void* handle, char* name, unsigned int length) {
  const fixed_device* d = device_of(handle);
  if (!d || length == 0) return invalid_argument;
  std::strncpy(name, d->name, length - 1);
  // strncpy adds no terminator when the name fills the space: with a length of 7, "NVIDIA RTX
  // A4000" becomes "NVIDIA".
  name[length - 1] = '\0';
  return success;
}

int nvmlDeviceGetMemoryInfo(void* handle, memory_record* memory) {
  const fixed_device* d = device_of(handle);
  if (!d) return invalid_argument;
  // Lets the caller meet a device whose memory query fails while its other queries succeed.
  if (!d->memory_ok) return not_supported;
  *memory = {d->total, d->total - d->used, d->used};
  return success;
}

int nvmlDeviceGetUtilizationRates(void* handle, utilization_record* rates) {
  const fixed_device* d = device_of(handle);
  if (!d) return invalid_argument;
  *rates = {d->gpu, 0};
  return success;
}

}  // extern "C"
