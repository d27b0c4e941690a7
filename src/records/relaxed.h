// Relaxed atomics for words that several threads read and write without a
// lock (stop flags, counters, table words). Free on x86-64, and no data race
// in the language's sense, so the sanitizers stay quiet.
#pragma once

#include <atomic>

#include "platform/threads.h"

template <typename T>
class Relaxed {
 public:
  constexpr Relaxed(T value = T{}) : value_(value) {}
  Relaxed(const Relaxed& other) : value_(other.load()) {}
  Relaxed& operator=(const Relaxed& other) { store(other.load()); return *this; }
  Relaxed& operator=(T value) { store(value); return *this; }
  operator T() const { return load(); }

  T load() const { return value_.load(std::memory_order_relaxed); }
  void store(T value) { value_.store(value, std::memory_order_relaxed); }
  T exchange(T value) { return value_.exchange(value, std::memory_order_relaxed); }
  // Stores `desired` when the word still holds `expected`; otherwise loads it into `expected`.
  bool compare_exchange(T& expected, T desired) {
    return value_.compare_exchange_weak(expected, desired, std::memory_order_relaxed);
  }

  // Read-modify-write operators are atomic as a whole.
  T operator+=(T d) { return value_.fetch_add(d, std::memory_order_relaxed) + d; }
  T operator-=(T d) { return value_.fetch_sub(d, std::memory_order_relaxed) - d; }
  T operator++() { return *this += T{1}; }
  T operator--() { return *this -= T{1}; }
  T operator++(int) { return value_.fetch_add(T{1}, std::memory_order_relaxed); }
  T operator--(int) { return value_.fetch_sub(T{1}, std::memory_order_relaxed); }
  // Bit operators for integral words (status bits that several threads change).
  T operator|=(T bits) { return value_.fetch_or(bits, std::memory_order_relaxed) | bits; }
  T operator&=(T bits) { return value_.fetch_and(bits, std::memory_order_relaxed) & bits; }

 private:
  std::atomic<T> value_;
};

// Spin locks: taken by an atomic exchange of 1, released by a store of 0.
using SpinLockWord = std::atomic<int32_t>;

inline void SpinLock(SpinLockWord& word) {
  SpinWait wait;
  while (word.exchange(1, std::memory_order_acquire) != 0) {
    while (word.load(std::memory_order_relaxed) != 0) wait.Pause();
  }
}

inline void SpinUnlock(SpinLockWord& word) { word.store(0, std::memory_order_release); }
