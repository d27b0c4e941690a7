// Position hash keys and the random number generator they are drawn from.
//
// The generator is an additive lagged-Fibonacci generator over 55 words
// started from a fixed seed table. The keys, and so the opening-book record
// keys derived from them, depend on the exact seed table and drawing order.
//
// Thread safety: every thread draws from its own stream (thread-local state,
// no lock, no shared cache line on the evaluation's hot path). BuildRandomKeys
// starts the calling thread's stream from the plain seed table, so the
// start-up sequence is exact and that thread (the main thread) continues it;
// every other thread starts, at its first draw, from the seed table mixed with
// an ordinal of its own, so helper threads do not repeat each other's numbers.
// Later draws need no particular sequence.
//
// Who writes what: BuildRandomKeys on the main thread at start-up; the keys are
// read-only afterwards, by every thread (each thread's generator state is its
// own, below).
#pragma once

#include <cstdint>

#include "records/types.h"

constexpr int kRandomWords = 55;
extern const uint32_t random_seed_table[kRandomWords];

// One generator state. started == false means "copy the seed on first draw".
struct RandomStream {
  uint32_t random_state[kRandomWords];
  int32_t i;
  int32_t j;
  bool started;
};

// Starts a stream from the seed table (i = 54, j = 23); ordinal 0 gives the
// plain table, any other ordinal a different but fixed state.
void SeedRandomStream(RandomStream* stream, uint32_t ordinal);
// One draw from an explicit stream (starting it from the plain seed if needed).
uint32_t NextRandom32From(RandomStream* stream);

// Draws from the calling thread's stream.
uint32_t NextRandom32();
// Low half from the first 32-bit draw, high half from the second.
uint64_t NextRandom64();

// [side][PieceType][square]; type 0 stays 0.
extern uint64_t piece_keys[2][7][64];
// [side][0] king-side right, [side][1] queen-side right (XORed in when not held).
extern uint64_t castle_keys[2][2];
// [square]; ep_keys[0] = 0.
extern uint64_t ep_keys[65];
// [side that made the book move].
extern uint64_t book_side_keys[2];

// Draws all key tables in their fixed order; once, at start-up.
void BuildRandomKeys();
