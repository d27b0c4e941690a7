// The random stream and the key tables. The seed, the generator and the
// drawing order are part of the opening-book file format, so they are pinned
// with literal values and against a literal re-implementation.
#include "board/keys.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {

// The generator written out in its plainest form, sharing only the seed words.
struct LiteralGenerator {
  uint32_t state[55];
  // Both indices walk downward through the 55 words and wrap from 0 to 54, keeping their distance,
  // so each sum combines two words a fixed way apart.
  int i = 54;
  int j = 23;
  LiteralGenerator() {
    // The words are copied because Next32 overwrites its state; the seed table has to stay as it
    // is for later generators.
    for (int w = 0; w < 55; w++) state[w] = random_seed_table[w];
  }
  uint32_t Next32() {
    // The sum is formed in 64 bits and cut to 32, which is addition modulo 2^32.
    const uint32_t sum = static_cast<uint32_t>(uint64_t{state[j]} + uint64_t{state[i]});
    state[i] = sum;
    j = j - 1;
    if (j < 0) j = 54;
    i = i - 1;
    if (i < 0) i = 54;
    return sum;
  }
  uint64_t Next64() {
    // The first draw is the low half. Two separate statements fix that order, which a single
    // expression would leave to the compiler.
    const uint64_t low = Next32();
    const uint64_t high = Next32();
    return low | (high << 32);
  }
};

class RandomKeys : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitTestEnvironment(); }
};

TEST(RandomStream, FirstDrawsArePinned) {
  // Seed words 23 and 54, then 22 and 53, summed modulo 2^32.
  EXPECT_EQ(random_seed_table[23], 0x74eba4aau);
  EXPECT_EQ(random_seed_table[54], 0x8eaf6d15u);
  EXPECT_EQ(random_seed_table[22], 0x31a43513u);
  EXPECT_EQ(random_seed_table[53], 0x16eca191u);
  EXPECT_EQ(random_seed_table[0], 0x5414d5f4u);
  // A stream made with {} needs no seeding call. Its first draw is 0x74eba4aa + 0x8eaf6d15 =
  // 0x1039b11bf, cut to 0x039b11bf.
  RandomStream stream{};
  EXPECT_EQ(NextRandom32From(&stream), 0x039b11bfu);
  // Each sum replaces the word at index i, so it feeds into later draws.
  EXPECT_EQ(stream.random_state[54], 0x039b11bfu);
  EXPECT_EQ(NextRandom32From(&stream), 0x4890d6a4u);
  EXPECT_EQ(stream.random_state[53], 0x4890d6a4u);
  EXPECT_EQ(NextRandom32From(&stream), 0x37539b8au);
  EXPECT_EQ(NextRandom32From(&stream), 0xa7e3a104u);
}

TEST(RandomStream, IndicesWrapAfterFiftyFiveDraws) {
  RandomStream stream{};
  LiteralGenerator literal;
  for (int n = 1; n <= 200; n++) {
    ASSERT_EQ(NextRandom32From(&stream), literal.Next32()) << "draw " << n;
    ASSERT_EQ(stream.i, literal.i) << "draw " << n;
    ASSERT_EQ(stream.j, literal.j) << "draw " << n;
    // After 55 draws both indices have gone round once and stand at their starting values again.
    if (n == 55) {
      EXPECT_EQ(stream.i, 54);
      EXPECT_EQ(stream.j, 23);
    }
    // Starting at 23, j uses words 23 down to 0 in the first 24 draws and then wraps.
    if (n == 24) {
      EXPECT_EQ(stream.j, 54);
    }
  }
}

TEST(RandomStream, SeedOrdinalsGiveDistinctStreams) {
  RandomStream plain{}, again{}, first{}, second{};
  SeedRandomStream(&again, 0);
  SeedRandomStream(&first, 1);
  SeedRandomStream(&second, 2);
  std::set<uint32_t> firsts;
  for (int n = 0; n < 100; n++) {
    const uint32_t a = NextRandom32From(&plain);
    // Ordinal 0 names the plain stream itself, so it must match draw for draw and is left out of
    // the set below.
    EXPECT_EQ(NextRandom32From(&again), a);
    if (n < 8) {
      firsts.insert(a);
      firsts.insert(NextRandom32From(&first));
      firsts.insert(NextRandom32From(&second));
    }
  }
  // Eight draws from each of three streams; a value shared by any two would make the set smaller.
  EXPECT_EQ(firsts.size(), 24u);
}

// Threads draw at once from their own streams: no two streams repeat each
// other, and none repeats the start-up stream.
TEST(RandomStream, ConcurrentThreadsDrawDistinctStreams) {
  constexpr int kThreads = 4;
  std::vector<std::vector<uint32_t>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    // The index t is captured by value because the loop goes on changing it. Each thread appends
    // only to its own inner vector, and the outer one already has its full size, so no lock is
    // needed.
    threads.emplace_back([&drawn, t] {
      for (int n = 0; n < 20000; n++) drawn[t].push_back(NextRandom32());
    });
  }
  for (std::thread& thread : threads) thread.join();
  RandomStream plain{};
  std::set<uint32_t> heads;
  for (int n = 0; n < 4; n++) heads.insert(NextRandom32From(&plain));
  for (int t = 0; t < kThreads; t++) {
    ASSERT_EQ(drawn[t].size(), 20000u);
    for (int n = 0; n < 4; n++) heads.insert(drawn[t][n]);
  }
  // Four first numbers from each of the four threads and from the plain stream make 20 distinct
  // values; a thread that began like another would lower the count.
  EXPECT_EQ(heads.size(), 4u * (kThreads + 1));
}

// Drawing the keys again, after this thread has drawn other numbers, gives the
// same tables: the keys always start from the plain seed. The thread then
// continues the plain stream.
TEST_F(RandomKeys, TablesEqualTheLiteralDrawingOrder) {
  // Moves this thread's stream off its start, so the tables match only if BuildRandomKeys goes
  // back to the plain seed.
  for (int n = 0; n < 10; n++) NextRandom32();
  BuildRandomKeys();
  LiteralGenerator literal;
  for (int q = 0; q < 64; q++) {
    for (int t = 1; t <= 6; t++) {
      // For each square the six piece types are drawn in turn, White before Black. Swapping the
      // loops or the two sides would give every later key a different value.
      ASSERT_EQ(piece_keys[1][t][q], literal.Next64()) << "white " << t << " " << q;
      ASSERT_EQ(piece_keys[0][t][q], literal.Next64()) << "black " << t << " " << q;
    }
  }
  EXPECT_EQ(castle_keys[1][0], literal.Next64());
  EXPECT_EQ(castle_keys[0][0], literal.Next64());
  EXPECT_EQ(castle_keys[1][1], literal.Next64());
  EXPECT_EQ(castle_keys[0][1], literal.Next64());
  // Entry 0 stays zero and uses up no draw, so the first number after the castling keys belongs to
  // entry 1.
  EXPECT_EQ(ep_keys[0], 0u);
  for (int q = 1; q <= 64; q++) EXPECT_EQ(ep_keys[q], literal.Next64()) << q;
  EXPECT_EQ(book_side_keys[0], literal.Next64());
  EXPECT_EQ(book_side_keys[1], literal.Next64());
  for (int s = 0; s < 2; s++) {
    for (int q = 0; q < 64; q++) EXPECT_EQ(piece_keys[s][0][q], 0u);
  }
  // The tables take 768 piece, 4 castling, 64 en-passant and 2 side keys, 838 in all or 1676 draws
  // of 32 bits. This is draw 1677, and the thread's own stream must stand at the same place.
  const uint32_t next = literal.Next32();
  EXPECT_EQ(next, 0x166ad810u);
  EXPECT_EQ(NextRandom32(), next);
}

TEST_F(RandomKeys, KeyValuesArePinned) {
  struct Case {
    const char* name;
    uint64_t actual, expected;
  };
  // The first entry joins the first two draws of the stream, 0x039b11bf as the low half and
  // 0x4890d6a4 as the high half; the second entry joins draws three and four.
  const Case cases[] = {
      {"white pawn a1", piece_keys[kWhite][kPawn][0], 0x4890d6a4039b11bfull},
      {"black pawn a1", piece_keys[kBlack][kPawn][0], 0xa7e3a10437539b8aull},
      {"white king e1", piece_keys[kWhite][kKing][4], 0x9f0beb1cae1f9bbfull},
      {"black king e8", piece_keys[kBlack][kKing][60], 0xa60927ade8ccdca7ull},
      {"white king h8", piece_keys[kWhite][kKing][63], 0x8011bf394690d8d1ull},
      {"white king side", castle_keys[kWhite][0], 0x557723689550b69bull},
      {"black king side", castle_keys[kBlack][0], 0xc7bedab779d5361bull},
      {"white queen side", castle_keys[kWhite][1], 0xa92c541efa336c6cull},
      {"black queen side", castle_keys[kBlack][1], 0x3bb70e80435e60b7ull},
      {"ep 1", ep_keys[1], 0xf2c1412f44c13c98ull},
      {"ep 20", ep_keys[20], 0x4fed35a65cf70bb4ull},
      {"ep 64", ep_keys[64], 0x0405077efb9de9e5ull},
      {"book black", book_side_keys[0], 0xf09e5efd02768135ull},
      {"book white", book_side_keys[1], 0x8fdc91ee2d536ce9ull},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;

  // One fingerprint over every key, in table order.
  uint64_t hash = 0xcbf29ce484222325ull;
  // The multiplication after each exclusive-or makes the result depend on order, so two exchanged
  // keys change it too. Zero entries also pass through and count.
  auto mix = [&hash](uint64_t v) { hash = (hash ^ v) * 0x100000001b3ull; };
  for (auto& side : piece_keys)
    for (auto& type : side)
      for (uint64_t key : type) mix(key);
  for (auto& side : castle_keys)
    for (uint64_t key : side) mix(key);
  for (uint64_t key : ep_keys) mix(key);
  for (uint64_t key : book_side_keys) mix(key);
  EXPECT_EQ(hash, 0x7b51310935d09ff5ull);
}

}  // namespace
