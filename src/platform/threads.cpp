/*
 * Maps threads, processor binding, yielding and short sleeps onto pthreads and Linux calls.
 * StartThread passes the entry and its argument in a heap block that RunThread copies and frees on
 * the new thread, and keeps the pthread_t inside the opaque handle, from which JoinThread takes it
 * back. The affinity routines translate between CpuSet and cpu_set_t one processor at a time.
 */
#include "platform/threads.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

namespace {

static_assert(sizeof(pthread_t) <= sizeof(uintptr_t));
// ToSystemSet and GetThreadAffinity index cpu_set_t with numbers up to kMaxProcessors - 1, which
// must stay inside it.
static_assert(kMaxProcessors <= CPU_SETSIZE);

struct ThreadStart {
  ThreadEntry entry;
  int argument;
};

void* RunThread(void* start_block) {
  // Copied first so that the block is freed before the entry runs, however long that takes.
  ThreadStart start = *static_cast<ThreadStart*>(start_block);
  delete static_cast<ThreadStart*>(start_block);
  start.entry(start.argument);
  return nullptr;
}

void ToSystemSet(const CpuSet& set, cpu_set_t* system_set) {
  CPU_ZERO(system_set);
  for (int cpu = 0; cpu < kMaxProcessors; ++cpu) {
    if (CpuSetHas(set, cpu)) CPU_SET(cpu, system_set);
  }
}

}  // namespace

bool StartThread(ThreadEntry entry, int argument, const CpuSet* affinity, ThreadHandle* handle) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  if (affinity != nullptr) {
    cpu_set_t system_set;
    ToSystemSet(*affinity, &system_set);
    // A set the system cannot honour leaves the thread unbound rather than unborn.
    pthread_attr_setaffinity_np(&attributes, sizeof system_set, &system_set);
  }
  auto* start = new ThreadStart{entry, argument};
  pthread_t thread;
  int result = pthread_create(&thread, &attributes, RunThread, start);
  // The failed create never ran RunThread, so start is still owned here and serves the second try,
  // made with fresh attributes that carry no affinity.
  if (result != 0 && affinity != nullptr) {
    pthread_attr_destroy(&attributes);
    pthread_attr_init(&attributes);
    result = pthread_create(&thread, &attributes, RunThread, start);
  }
  pthread_attr_destroy(&attributes);
  if (result != 0) {
    delete start;
    return false;
  }
  // Cleared first, since a pthread_t smaller than the value would leave some of its bytes unset.
  handle->value = 0;
  std::memcpy(&handle->value, &thread, sizeof thread);
  return true;
}

void JoinThread(ThreadHandle handle) {
  pthread_t thread;
  std::memcpy(&thread, &handle.value, sizeof thread);
  // Join a handle once only: pthread_join releases the thread, and its id means nothing
  // afterwards.
  pthread_join(thread, nullptr);
}

bool GetThreadAffinity(CpuSet* set) {
  cpu_set_t system_set;
  CpuSetClear(set);
  if (pthread_getaffinity_np(pthread_self(), sizeof system_set, &system_set) != 0) return false;
  for (int cpu = 0; cpu < kMaxProcessors; ++cpu) {
    if (CPU_ISSET(cpu, &system_set)) CpuSetAdd(set, cpu);
  }
  return true;
}

bool SetThreadAffinity(const CpuSet& set) {
  cpu_set_t system_set;
  ToSystemSet(set, &system_set);
  return pthread_setaffinity_np(pthread_self(), sizeof system_set, &system_set) == 0;
}

int CurrentProcessor() { return sched_getcpu(); }

int OnlineProcessorCount() {
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<int>(count) : 1;
}

void YieldProcessor() { sched_yield(); }

void NapMicroseconds(int microseconds) {
  // The default timer slack (50 us) would stretch a 20 us nap to some 85 us,
  // and a helper waiting for work would take up its block that much later.
  thread_local bool slack_set = false;
  // Timer slack belongs to the calling thread, hence a thread_local flag and one prctl call per
  // napping thread.
  if (!slack_set) {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    slack_set = true;
  }
  // The whole nap goes into the nanosecond field, 20 becoming 20000, so microseconds must stay
  // below 1000000.
  timespec nap{0, static_cast<long>(microseconds) * 1000};
  nanosleep(&nap, nullptr);
}
