// The lagged-Fibonacci generator and the drawing of the key tables.
#include "board/keys.h"

#include <atomic>

const uint32_t random_seed_table[kRandomWords] = {
    0x5414d5f4u, 0xb3935330u, 0xd0773e27u, 0xac62a182u, 0x5db20c92u,
    0xc1e618acu, 0xd003926au, 0x171fa3b3u, 0x9ad12101u, 0x762172c1u,
    0xbc5d9dc3u, 0x07b72a70u, 0x6e5ac890u, 0xf7be54d1u, 0x0d6332fau,
    0x56ba8fbeu, 0xeba585ecu, 0x571421c5u, 0x96b3c079u, 0x12eb9b92u,
    0xc07c0978u, 0x0700c5bdu, 0x31a43513u, 0x74eba4aau, 0x4ec55db5u,
    0x2c91c2e9u, 0x208771f6u, 0x304ee204u, 0x1e004673u, 0xf3ac22f9u,
    0xa8561febu, 0xded13435u, 0xd03e7513u, 0xdae66bc2u, 0x01c20be1u,
    0x46638997u, 0xfb26ce62u, 0x01f87fc3u, 0xc0016099u, 0x44429270u,
    0xb04f4481u, 0xf31b8ad7u, 0x86dd7a46u, 0x03e72091u, 0x96a22589u,
    0x74dcb7d4u, 0x12d0fc03u, 0x474a16e8u, 0x2ff5717cu, 0x54bded92u,
    0x783a9487u, 0xe767978cu, 0x3052d5cdu, 0x16eca191u, 0x8eaf6d15u,
};

uint64_t piece_keys[2][7][64];
uint64_t castle_keys[2][2];
uint64_t ep_keys[65];
uint64_t book_side_keys[2];

namespace {

// Each thread's own generator; zero-initialised, so not yet started.
thread_local RandomStream thread_stream;
// Hands out one ordinal per thread at its first draw. Ordinal 0, the plain
// seed, belongs to the thread that runs BuildRandomKeys.
std::atomic<uint32_t> next_stream_ordinal{1};

// A well-mixed 64-bit function of its input, used to vary helper seeds.
uint64_t MixBits(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

uint32_t Step(RandomStream* stream) {
  const uint32_t sum = stream->random_state[stream->j] + stream->random_state[stream->i];
  stream->random_state[stream->i] = sum;
  if (--stream->j < 0) stream->j = kRandomWords - 1;
  if (--stream->i < 0) stream->i = kRandomWords - 1;
  return sum;
}

}  // namespace

void SeedRandomStream(RandomStream* stream, uint32_t ordinal) {
  for (int w = 0; w < kRandomWords; w++) {
    uint32_t word = random_seed_table[w];
    if (ordinal != 0) word ^= static_cast<uint32_t>(MixBits(uint64_t{ordinal} * kRandomWords + w));
    stream->random_state[w] = word;
  }
  // The low bits form a shift register that must not start all zero.
  if (ordinal != 0) stream->random_state[0] |= 1;
  stream->i = kRandomWords - 1;
  stream->j = 23;
  stream->started = true;
}

uint32_t NextRandom32From(RandomStream* stream) {
  if (!stream->started) SeedRandomStream(stream, 0);
  return Step(stream);
}

uint32_t NextRandom32() {
  RandomStream* stream = &thread_stream;
  if (!stream->started) [[unlikely]] {
    SeedRandomStream(stream, next_stream_ordinal.fetch_add(1, std::memory_order_relaxed));
  }
  return Step(stream);
}

uint64_t NextRandom64() {
  const uint64_t low = NextRandom32();
  const uint64_t high = NextRandom32();
  return (high << 32) | low;
}

void BuildRandomKeys() {
  // The keys always come from the start of the plain stream.
  SeedRandomStream(&thread_stream, 0);
  for (int q = 0; q < 64; q++) {
    for (int t = kPawn; t <= kKing; t++) {
      piece_keys[kWhite][t][q] = NextRandom64();
      piece_keys[kBlack][t][q] = NextRandom64();
    }
  }
  castle_keys[kWhite][0] = NextRandom64();
  castle_keys[kBlack][0] = NextRandom64();
  castle_keys[kWhite][1] = NextRandom64();
  castle_keys[kBlack][1] = NextRandom64();
  ep_keys[0] = 0;
  for (int q = 1; q <= 64; q++) ep_keys[q] = NextRandom64();
  book_side_keys[0] = NextRandom64();
  book_side_keys[1] = NextRandom64();
}
