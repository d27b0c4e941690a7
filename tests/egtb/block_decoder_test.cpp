// The block decoder on hand-made blocks: literals, copies of every kind of
// length code, cut copies, degenerate codes and damaged streams.
#include <gtest/gtest.h>

#include <vector>

#include "egtb/block_decoder.h"
#include "egtb_test_support.h"
#include "emd_encoder.h"

namespace {

// A one-block file (or more) from explicit tokens, with slot 0 at distance
// 1, slot 1 at 3 and slot 2 at 20; decoded through the real loader.
struct HandBlock {
  std::vector<uint8_t> data;
  std::vector<EmdToken> tokens;
  std::vector<uint8_t> code_lengths;
};

std::vector<uint8_t> HandImage(const HandBlock& block) {
  EmdFileSpec spec;
  spec.data = block.data;
  spec.distances = {1, 3, 20};
  for (int slot = 3; slot < kEmdDistances; ++slot) spec.distances[slot] = 100 + slot;
  spec.plans.push_back({false, block.tokens});
  spec.code_lengths = block.code_lengths;
  return WriteEmdFile(spec);
}

std::vector<uint8_t> Decode(const std::vector<uint8_t>& image, int* error) { return DecodeImage(image, error); }

TEST(EmdBlockDecoder, CopiesRepeatWhatTheyHaveJustWritten) {
  struct Case {
    const char* what;
    std::vector<EmdToken> tokens;
    std::vector<uint8_t> expected;
  };
  const std::vector<Case> cases = {
      {"literal 7 and distance 1 length 10", {LiteralToken(7), CopyToken(0, 10)}, std::vector<uint8_t>(11, 7)},
      {"length code 15 with extra bit 1 copies 17",
       {LiteralToken(9), CopyToken(0, 17)},
       std::vector<uint8_t>(18, 9)},
      {"length code 3 copies 4", {LiteralToken(1), LiteralToken(2), LiteralToken(3), CopyToken(1, 4), LiteralToken(5)},
       {1, 2, 3, 1, 2, 3, 1, 5}},
      {"length code 0 copies 1", {LiteralToken(4), LiteralToken(6), CopyToken(0, 1), LiteralToken(8)}, {4, 6, 6, 8}},
      {"long copy over a short distance",
       {LiteralToken(1), LiteralToken(2), LiteralToken(3), CopyToken(1, 300)},
       [] {
         std::vector<uint8_t> v;
         for (int i = 0; i < 303; ++i) v.push_back(static_cast<uint8_t>(1 + i % 3));
         return v;
       }()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CopyToken(0, 17).symbol & 31, 15);
    int error = -1;
    EXPECT_EQ(Decode(HandImage({c.expected, c.tokens, {}}), &error), c.expected) << c.what;
    EXPECT_EQ(error, 0) << c.what;
  }
}

TEST(EmdBlockDecoder, ACopyPastTheEndIsCutThere) {
  // Twenty literals, then a copy of 30 from 20 back: the block ends at 40.
  std::vector<EmdToken> tokens;
  std::vector<uint8_t> expected;
  for (int i = 0; i < 20; ++i) {
    tokens.push_back(LiteralToken(static_cast<uint8_t>(i)));
    expected.push_back(static_cast<uint8_t>(i));
  }
  tokens.push_back(CopyToken(2, 30));
  for (int i = 0; i < 20; ++i) expected.push_back(static_cast<uint8_t>(i));
  int error = -1;
  EXPECT_EQ(Decode(HandImage({expected, tokens, {}}), &error), expected);
  EXPECT_EQ(error, 0);
}

TEST(EmdBlockDecoder, DegenerateCodesFillBlocksWithoutBits) {
  // One used symbol, the literal 42: every coded block is 42 repeated.
  std::vector<uint8_t> one(kEmdSymbols, 0);
  one[42] = 1;
  int error = -1;
  EXPECT_EQ(Decode(HandImage({std::vector<uint8_t>(500, 42), {}, one}), &error), std::vector<uint8_t>(500, 42));
  EXPECT_EQ(error, 0);
  // No used symbol: zero bytes.
  std::vector<uint8_t> none(kEmdSymbols, 0);
  EXPECT_EQ(Decode(HandImage({std::vector<uint8_t>(700, 0), {}, none}), &error), std::vector<uint8_t>(700, 0));
  EXPECT_EQ(error, 0);
}

TEST(EmdBlockDecoder, StoredBlocksAreCopiedEvenWhenTheyWouldParse) {
  EmdFileSpec spec;
  spec.data = std::vector<uint8_t>(TB_BLOCK_BYTES + 10, 0);
  spec.distances = {1};
  spec.plans = {{true, {}}, {true, {}}};
  for (size_t i = 0; i < spec.data.size(); ++i) spec.data[i] = static_cast<uint8_t>(i * 13);
  // A code in which every byte would parse as something else.
  spec.code_lengths.assign(kEmdSymbols, 10);
  int error = -1;
  EXPECT_EQ(Decode(WriteEmdFile(spec), &error), spec.data);
  EXPECT_EQ(error, 0);
}

TEST(EmdBlockDecoder, DamagedBlocksAreRefused) {
  struct Case {
    const char* what;
    std::vector<EmdToken> tokens;
    size_t length;
  };
  const std::vector<Case> cases = {
      // A copy from before the block's first byte.
      {"source before the start", {LiteralToken(1), CopyToken(1, 5)}, 6},
      // Bits that end long before the block is full.
      {"stream ends early", {LiteralToken(1), LiteralToken(2), LiteralToken(3)}, 900},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> code(kEmdSymbols, 0);
    code[1] = 2;
    code[2] = 2;
    code[3] = 2;
    code[kEmdLiterals + 1 * kEmdLengthCodes + 4] = 2;
    int error = 0;
    EXPECT_TRUE(Decode(HandImage({std::vector<uint8_t>(c.length, 1), c.tokens, code}), &error).empty()) << c.what;
    EXPECT_EQ(TbErrorKind(error), TB_ERR_BROKEN) << c.what;
  }
  // A distance of 0 in a slot that a copy uses.
  EmdFileSpec spec;
  spec.data = std::vector<uint8_t>(8, 5);
  spec.plans = {{false, {LiteralToken(5), CopyToken(4, 7)}}};
  int error = 0;
  EXPECT_TRUE(Decode(WriteEmdFile(spec), &error).empty());
  EXPECT_EQ(TbErrorKind(error), TB_ERR_BROKEN);
}

TEST(EmdBlockDecoder, ArgumentsAreChecked) {
  const std::vector<uint8_t> data = MixedTableBytes(2 * TB_BLOCK_BYTES + 100, 5);
  const std::vector<uint8_t> image = EncodeEmdFile(data);
  EmdIndex* index = nullptr;
  ASSERT_EQ(ReadIndexOf(image, &index), 0);
  std::vector<uint8_t> out(TB_BLOCK_BYTES + kDecodeOutputSpare);
  DecodeBlock* decoder = nullptr;
  ASSERT_EQ(DecodeBlockAlloc(&decoder), 0);
  EXPECT_EQ(TbErrorKind(DecodeBlockAlloc(nullptr)), TB_ERR_ARGUMENT);
  EXPECT_EQ(TbErrorKind(DecodeBlockInit(nullptr, out.data())), TB_ERR_ARGUMENT);
  DecodeBlockInit(decoder, out.data());
  // Block number = block count never touches the stream (a null one here).
  EXPECT_EQ(TbErrorKind(DecodeBlockLoad(decoder, index, nullptr, 3)), TB_ERR_ARGUMENT);
  EXPECT_EQ(TbErrorKind(DecodeBlockLoad(nullptr, index, nullptr, 0)), TB_ERR_ARGUMENT);
  FILE* stream = MemoryStream(image);
  ASSERT_EQ(DecodeBlockLoad(decoder, index, stream, 2), 0);
  EXPECT_EQ(decoder->block_length, 100);
  EXPECT_EQ(TbErrorKind(DecodeBlockRun(decoder, index, 0)), TB_ERR_ARGUMENT);
  EXPECT_EQ(TbErrorKind(DecodeBlockRun(decoder, index, 101)), TB_ERR_ARGUMENT);
  // The last block decodes to its own length and stops there.
  ASSERT_EQ(DecodeBlockRun(decoder, index, 100), 0);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 100),
            std::vector<uint8_t>(data.begin() + 2 * TB_BLOCK_BYTES, data.end()));
  decoder->tag = 0;
  EXPECT_EQ(TbErrorKind(DecodeBlockLoad(decoder, index, stream, 0)), TB_ERR_ARGUMENT);
  EXPECT_EQ(TbErrorKind(DecodeBlockRun(decoder, index, 10)), TB_ERR_ARGUMENT);
  std::fclose(stream);
  // A truncated file: the block's bytes cannot all be read.
  const std::vector<uint8_t> cut(image.begin(), image.end() - 50);
  stream = MemoryStream(cut);
  DecodeBlockInit(decoder, out.data());
  EXPECT_EQ(TbErrorKind(DecodeBlockLoad(decoder, index, stream, 2)), TB_ERR_READ);
  std::fclose(stream);
  DecodeBlockFree(decoder);
  TbFreeCompressedIndex(index);
}

TEST(EmdBlockDecoder, RoundTripsLongCodesAndManyLengthCodes) {
  // Copies of every length from 1 to 5000 over varied distances, with a code
  // limited only by its own counts so rare symbols get codes above 13 bits.
  std::vector<uint8_t> data;
  uint32_t state = 17;
  while (data.size() < 12 * TB_BLOCK_BYTES) {
    state = state * 69069u + 1;
    const size_t run = 1 + (state >> 7) % ((state >> 27) == 0 ? 5000 : 40);
    const uint8_t value = static_cast<uint8_t>(state >> 20);
    for (size_t i = 0; i < run; ++i) data.push_back(static_cast<uint8_t>(value + (i % ((state >> 3) % 4 + 1))));
  }
  int error = -1;
  EXPECT_EQ(Decode(EncodeEmdFile(data), &error), data);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Decode(EncodeEmdFile(data, {false, 14}), &error), data);
  EXPECT_EQ(Decode(EncodeEmdFile(data, {true, 31}), &error), data);
}

}  // namespace
