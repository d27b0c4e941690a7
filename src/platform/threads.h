// Threads of the parallel search and their placement: starting and joining a
// thread, the processor sets a thread is bound to (any number of processors
// up to kMaxProcessors, not a 64-bit mask), the processor the calling thread
// runs on, and the spin wait of the search's locks and idle loops.
#pragma once

#include <cstdint>

constexpr int kMaxProcessors = 1024;

struct CpuSet {
  uint64_t words[kMaxProcessors / 64];
};

inline void CpuSetClear(CpuSet* set) {
  for (uint64_t& word : set->words) word = 0;
}

inline void CpuSetAdd(CpuSet* set, int cpu) {
  if (cpu >= 0 && cpu < kMaxProcessors) set->words[cpu >> 6] |= uint64_t{1} << (cpu & 63);
}

inline bool CpuSetHas(const CpuSet& set, int cpu) {
  return cpu >= 0 && cpu < kMaxProcessors && ((set.words[cpu >> 6] >> (cpu & 63)) & 1) != 0;
}

inline bool CpuSetEmpty(const CpuSet& set) {
  for (uint64_t word : set.words) {
    if (word != 0) return false;
  }
  return true;
}

// The entry routine of a thread and its handle.
using ThreadEntry = int (*)(int argument);
struct ThreadHandle {
  uintptr_t value;
};

// Starts entry(argument) on a new thread, bound to `affinity` from its first
// instruction when that is not null. False when the system refuses the thread.
bool StartThread(ThreadEntry entry, int argument, const CpuSet* affinity, ThreadHandle* handle);

// Waits until the thread has returned from its entry routine.
void JoinThread(ThreadHandle handle);

// The processors the calling thread may run on; false when unknown.
bool GetThreadAffinity(CpuSet* set);

// Binds the calling thread to `set`; false when the system refuses it (for
// instance a set without an online processor).
bool SetThreadAffinity(const CpuSet& set);

// The processor the calling thread runs on now, -1 when unknown.
int CurrentProcessor();

// Processors online.
int OnlineProcessorCount();

// Lets the other hardware thread of the core run while this one spins.
inline void SpinPause() { __builtin_ia32_pause(); }

// Gives the processor to another runnable thread.
void YieldProcessor();

// Sleeps for about `microseconds`.
void NapMicroseconds(int microseconds);

// One wait of a spin loop that turns polite when the wait lasts: pause hints
// first (the usual wait, microseconds with a processor per thread), then a
// few yields, then short naps. On a machine with fewer free processors than
// the search has threads, a waiter that only spins takes the processor from
// the thread it waits for, and the search all but stops.
class SpinWait {
 public:
  void Pause() {
    if (turns_ < kSpinTurns) {
      SpinPause();
    } else if (turns_ < kSpinTurns + kYieldTurns) {
      YieldProcessor();
    } else {
      NapMicroseconds(kNapMicroseconds);
      return;
    }
    ++turns_;
  }

 private:
  static constexpr int kSpinTurns = 2048;  // some tens of microseconds
  static constexpr int kYieldTurns = 64;
  static constexpr int kNapMicroseconds = 20;
  int turns_ = 0;
};

// The processor's time-stamp counter: a cheap clock for measuring short
// waits (its rate is fixed; measure it against a real clock to convert).
inline uint64_t CycleCount() { return __builtin_ia32_rdtsc(); }
