// The compressed table format: checksum, canonical codes, code-length
// lists and the index reader, on images the test encoder writes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "egtb/checksum.h"
#include "egtb/compressed_index.h"
#include "egtb/huffman.h"
#include "egtb_test_support.h"
#include "emd_encoder.h"

namespace {

// Tests the compressed table format from the bottom up: the checksum, Huffman tables, lists of
// code lengths, then the index of a whole file. Bits and images come from the test encoder and are
// read back by the engine's functions, so a round trip passes only when both sides agree, while
// fixed values pin the checksum and a short canonical code without the encoder. The damage cases
// alter copies of one good image and use FixChecksum where the changed field itself must be
// refused. An index that ReadIndexOf returns must be released with TbFreeCompressedIndex.
TEST(EmdChecksum, MatchesKnownVectors) {
  ChecksumTableInit();
  // Entry 0 is not zero, so a zero byte changes the sum even when the sum so far is 0: by the byte
  // rule of the next test, one zero byte gives 0x2D02EF8D.
  EXPECT_EQ(ChecksumTableEntry(0), 0x2D02EF8Du);
  const auto sum = [](const char* text) {
    return ChecksumBytes(reinterpret_cast<const uint8_t*>(text), static_cast<int64_t>(std::strlen(text)));
  };
  EXPECT_EQ(sum("abc"), 0xCADBBEC2u);
  EXPECT_EQ(sum("123456789"), 0x20D421B6u);
  EXPECT_EQ(sum(""), 0u);
  // A negative length gives the same 0 as an empty string.
  EXPECT_EQ(ChecksumBytes(reinterpret_cast<const uint8_t*>("abc"), -1), 0u);
}

// Long strings, taken eight bytes at a time, sum as the byte rule says, at
// every length and start.
TEST(EmdChecksum, LongStringsFollowTheByteRule) {
  ChecksumTableInit();
  const std::vector<uint8_t> bytes = MixedTableBytes(TB_BLOCK_BYTES + 16, 3);
  for (size_t start : {0, 1, 5}) {
    uint32_t sum = 0;
    for (size_t length = 0; start + length <= bytes.size(); ++length) {
      // Compares at each length below 40, where short tails matter, then only at multiples of 997
      // and at the full length, since each comparison sums the string again from its start.
      if (length < 40 || length % 997 == 0 || start + length == bytes.size()) {
        ASSERT_EQ(ChecksumBytes(bytes.data() + start, static_cast<int64_t>(length)), sum) << start << " " << length;
      }
      // The byte is folded in after the comparison, so at the top of the loop sum covers exactly
      // `length` bytes. The bound keeps the last round from reading past the end.
      if (start + length < bytes.size()) sum = (sum >> 8) ^ ChecksumTableEntry((sum ^ bytes[start + length]) & 0xFF);
    }
  }
}

// Decodes `count` symbols from bits given as a text of 0s and 1s.
std::vector<int> DecodeBits(const std::vector<uint8_t>& lengths, int direct_bits, const std::string& bits, int count) {
  std::vector<int16_t> table(HuffmanTableEntries(static_cast<int>(lengths.size()), direct_bits));
  // EXPECT_EQ rather than ASSERT_EQ: the ASSERT macros return without a value, which does not
  // compile in a function that returns a vector.
  EXPECT_EQ(BuildHuffmanTable(table.data(), lengths.data(), static_cast<int>(lengths.size()), direct_bits), 0);
  EmdBitWriter writer;
  for (char bit : bits) writer.Write(bit == '1' ? 1 : 0, 1);
  BitReader reader;
  BitReaderStart(&reader, writer.bytes().data(), writer.bytes().size());
  std::vector<int> symbols;
  for (int i = 0; i < count; ++i) symbols.push_back(DecodeSymbol(&reader, table.data(), direct_bits));
  // The count must match to the bit, not to the byte. With an empty text it demands that decoding
  // consumes nothing.
  EXPECT_EQ(BitsConsumed(reader), bits.size());
  return symbols;
}

TEST(EmdHuffman, AssignsCanonicalCodesAsDeflateDoes) {
  // Lengths 3,3,3,3,3,2,4,4 for A..H give 010 011 100 101 110 00 1110 1111.
  const std::vector<uint8_t> lengths = {3, 3, 3, 3, 3, 2, 4, 4};
  // Codes run upward by length, then by symbol. F takes 00; the 3-bit codes start at (00 + 1)
  // shifted left, 010 for A, and end at 110 for E; the 4-bit codes start at (110 + 1) shifted
  // left, 1110 for G. The text has 25 bits, so it ends inside a byte.
  const std::string bits = "010" "011" "100" "101" "110" "00" "1110" "1111";
  const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7};
  // Wide enough for direct lookups, and narrow enough that the 3- and
  // 4-bit codes walk the tree.
  EXPECT_EQ(DecodeBits(lengths, 8, bits, 8), expected);
  EXPECT_EQ(DecodeBits(lengths, 2, bits, 8), expected);
}

TEST(EmdHuffman, AcceptsOnlyCompleteCodesAndTheTwoDegenerateOnes) {
  struct Case {
    std::vector<uint8_t> lengths;
    bool accepted;
  };
  // A code is complete when its shares 1/2^length add up to 1: {1, 2, 3, 3} gives 1/2 + 1/4 + 1/8
  // + 1/8 = 1. {1, 2, 2, 2} gives 5/4 and {1, 2} gives 3/4, so both are refused. The accepted
  // exceptions are a single symbol of length 1 and no symbol at all; a single symbol of length 2
  // is refused.
  const std::vector<Case> cases = {
      {{1, 2, 3, 3}, true},       {{1, 2, 2, 2}, false}, {{1, 2}, false},
      {{0, 2, 0}, false},         {{0, 1, 0}, true},     {{0, 0, 0}, true},
      {{1, 1}, true},             {{32, 1}, false},      {{2, 2, 2, 2}, true},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> table(HuffmanTableEntries(static_cast<int>(c.lengths.size()), 4));
    const int error = BuildHuffmanTable(table.data(), c.lengths.data(), static_cast<int>(c.lengths.size()), 4);
    EXPECT_EQ(error == 0, c.accepted) << "lengths of " << c.lengths.size() << " symbols, first " << int{c.lengths[0]};
    if (!c.accepted) {
      EXPECT_EQ(TbErrorKind(error), TB_ERR_BROKEN);
    }
  }
}

// With one used symbol, decoding yields that symbol, here 2, as often as asked; with none it
// yields 0. Callers therefore can't rely on the bit position to move forward with each symbol.
TEST(EmdHuffman, DegenerateCodesDecodeWithoutReadingBits) {
  EXPECT_EQ(DecodeBits({0, 0, 1, 0}, 3, "", 3), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(DecodeBits({0, 0, 0, 0}, 3, "", 2), (std::vector<int>{0, 0}));
}

TEST(EmdHuffman, CodesLongerThanTheDirectBitsWalkTheTree) {
  // 1, 2, ..., 20, 20: a complete code with codes up to 20 bits long.
  std::vector<uint8_t> lengths(kEmdSymbols, 0);
  for (int i = 0; i < 20; ++i) lengths[300 + i] = static_cast<uint8_t>(i + 1);
  // The second 20-bit code completes the set: lengths 1 to 20 add up to 1 - 1/2^20, and this
  // symbol supplies the missing 1/2^20.
  lengths[999] = 20;
  std::vector<int16_t> table(HuffmanTableEntries(kEmdSymbols, kEmdDirectBits));
  ASSERT_EQ(BuildHuffmanTable(table.data(), lengths.data(), kEmdSymbols, kEmdDirectBits), 0);
  // Code of length L (L < 20) is L - 1 ones and a zero; the two longest are all ones but the last bit.
  EmdBitWriter writer;
  const std::vector<int> symbols = {319, 999, 300, 313, 312, 314, 999, 305};
  for (int s : symbols) {
    const int length = lengths[s];
    // For symbol 313, of length 14, ones is 2^13 - 1 = 8191, and the shift by one appends the
    // zero, giving 16382. Of the two 20-bit codes, 319 gets the lower one because equal lengths
    // are numbered in symbol order.
    const uint32_t ones = (1u << (length - 1)) - 1;
    const uint32_t code = s == 999 ? (1u << 20) - 1 : s == 319 ? (1u << 20) - 2 : ones << 1;
    writer.Write(code, length);
  }
  BitReader reader;
  BitReaderStart(&reader, writer.bytes().data(), writer.bytes().size());
  for (int s : symbols) EXPECT_EQ(DecodeSymbol(&reader, table.data(), kEmdDirectBits), s);
  EXPECT_EQ(BitsConsumed(reader), writer.bit_count());
}

int DecodeLengthsFrom(const EmdBitWriter& writer, std::vector<uint8_t>* lengths) {
  BitReader reader;
  BitReaderStart(&reader, writer.bytes().data(), writer.bytes().size());
  const int error = DecodeCodeLengths(&reader, lengths->data(), static_cast<int>(lengths->size()));
  // A list cut short can still decode without an error of its own, so reading beyond the written
  // bytes is checked separately and reported as broken.
  if (error == 0 && BitReaderOverrun(reader)) return TB_ERR_BROKEN;
  return error;
}

TEST(EmdCodeLengths, ListsRoundTripInBothForms) {
  std::vector<std::vector<uint8_t>> lists;
  lists.push_back(std::vector<uint8_t>(kEmdSymbols, 0));
  lists.push_back(std::vector<uint8_t>(kEmdSymbols, 10));  // 1024 codes of 10 bits
  std::vector<uint64_t> counts(kEmdSymbols, 0);
  // Only each third symbol is used, which leaves zeros between the lengths, and the counts spread
  // from 1 to 5000 so that the lengths differ.
  for (int s = 0; s < kEmdSymbols; s += 3) counts[s] = 1 + (s * 7919) % 5000;
  lists.push_back(HuffmanLengths(counts, kEmdMaxCodeLength));
  std::vector<uint8_t> short_list(kEmdLengthList, 0);
  short_list[5] = 3;
  short_list[70] = 31;
  lists.push_back(short_list);
  for (const std::vector<uint8_t>& list : lists) {
    EmdBitWriter writer;
    WriteCodeLengths(&writer, list);
    // Filled with 99, so an entry the decoder fails to write shows up in the comparison, even
    // where the list holds 0.
    std::vector<uint8_t> decoded(list.size(), 99);
    EXPECT_EQ(DecodeLengthsFrom(writer, &decoded), 0);
    EXPECT_EQ(decoded, list);
  }
}

TEST(EmdCodeLengths, RefusesZeroWidthAndRunsPastTheEnd) {
  // Short form of 128: width 0.
  EmdBitWriter zero_width;
  // A leading 0 bit selects the short form, and the next five bits give the width of the values.
  zero_width.Write(0, 1);
  zero_width.Write(0, 5);
  std::vector<uint8_t> lengths(kEmdLengthList);
  EXPECT_EQ(TbErrorKind(DecodeLengthsFrom(zero_width, &lengths)), TB_ERR_BROKEN);
  // Width 1: 127 values of 1 and then a 0 whose zero count runs past the end.
  EmdBitWriter past_end;
  past_end.Write(0, 1);
  past_end.Write(1, 5);
  for (int i = 0; i < 127; ++i) past_end.Write(1, 1);
  past_end.Write(0, 1);
  // The ones fill entries 0 to 126, so a single entry is left when the 0 arrives, too few for the
  // run that this count asks for.
  past_end.Write(3, 4);
  EXPECT_EQ(TbErrorKind(DecodeLengthsFrom(past_end, &lengths)), TB_ERR_BROKEN);
}

// --- The index reader ------------------------------------------------------

std::vector<uint8_t> SmallImage(size_t bytes = 5 * TB_BLOCK_BYTES + 321) {
  // The default size makes five full blocks and a sixth of 321 bytes.
  return EncodeEmdFile(MixedTableBytes(bytes, 7));
}

uint32_t IndexSizeOf(const std::vector<uint8_t>& image) { return ReadBigEndian32(image.data() + kEmdIndexSizeOffset); }

// Rewrites the trailing checksum of the index section after a change.
void FixChecksum(std::vector<uint8_t>* image) {
  // The table must exist before ChecksumBytes is used here, whatever ran earlier.
  ChecksumTableInit();
  // The size comes from the image's own header, so a test that changes the index size must do so
  // before this call; the checksum then lands at the new end.
  const uint32_t size = IndexSizeOf(*image);
  // The sum covers the section up to its last four bytes, which hold the sum itself, highest byte
  // first.
  const uint32_t sum = ChecksumBytes(image->data(), size - 4);
  for (int i = 0; i < 4; ++i) (*image)[size - 4 + i] = static_cast<uint8_t>(sum >> (24 - 8 * i));
}

void PutWord(std::vector<uint8_t>* image, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*image)[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

TEST(EmdIndexReader, ReadsWhatTheEncoderWrote) {
  const std::vector<uint8_t> data = MixedTableBytes(5 * TB_BLOCK_BYTES + 321, 7);
  const std::vector<uint8_t> image = EncodeEmdFile(data);
  EmdIndex* index = nullptr;
  ASSERT_EQ(ReadIndexOf(image, &index), 0);
  EXPECT_EQ(index->block_size, TB_BLOCK_BYTES);
  EXPECT_EQ(index->block_count, 6);
  EXPECT_EQ(index->last_block_size, 321);
  EXPECT_EQ(DecodedLength(index), data.size());
  // Block 0 starts right after the index, and the offset one past the last block is the file's
  // end, so the difference of neighbouring offsets gives the coded size of the last block too.
  EXPECT_EQ(BlockFileOffset(index, 0), IndexSizeOf(image));
  EXPECT_EQ(BlockFileOffset(index, 6), image.size());
  // Runs and patterns are coded, noise is stored.
  int coded = 0;
  // The loop leaves out block 5: at 321 bytes it would count as coded even if stored.
  for (uint32_t n = 0; n < 5; ++n) coded += BlockFileOffset(index, n + 1) - BlockFileOffset(index, n) < 8192 ? 1 : 0;
  EXPECT_GE(coded, 2);
  EXPECT_LE(coded, 4);
  TbFreeCompressedIndex(index);
  int error = -1;
  EXPECT_EQ(DecodeImage(image, &error), data);
  EXPECT_EQ(error, 0);
}

TEST(EmdIndexReader, FullLastBlockAndAnchorsOfSixteenBlocks) {
  // Sixteen blocks, the last one full: its size field is 0. Blocks 8 to 15
  // are counted back from the end, and nine incompressible blocks in a row
  // (more than 65535 stored bytes) keep their offsets.
  std::vector<uint8_t> data = MixedTableBytes(16 * TB_BLOCK_BYTES, 3);
  uint32_t state = 99;
  // Blocks 6 to 14 become noise: nine times 8192 is 73728 bytes, more than 16 bits can hold.
  for (size_t i = 6 * TB_BLOCK_BYTES; i < 15 * TB_BLOCK_BYTES; ++i) {
    state = state * 1103515245u + 12345u;
    data[i] = static_cast<uint8_t>(state >> 16);
  }
  const std::vector<uint8_t> image = EncodeEmdFile(data);
  EmdIndex* index = nullptr;
  ASSERT_EQ(ReadIndexOf(image, &index), 0);
  EXPECT_EQ(index->last_block_size, TB_BLOCK_BYTES);
  EXPECT_EQ(index->block_anchors[0], IndexSizeOf(image));
  EXPECT_EQ(index->block_anchors[1], image.size());
  EXPECT_EQ(index->block_anchors[2], image.size());
  // At n = 7 the difference joins two anchors, block 7 counted forward and block 8 counted back
  // from the end, so an error in either shows here.
  for (uint32_t n = 7; n < 15; ++n) EXPECT_EQ(BlockFileOffset(index, n + 1) - BlockFileOffset(index, n), 8192u) << n;
  TbFreeCompressedIndex(index);
  int error = -1;
  EXPECT_EQ(DecodeImage(image, &error), data);
}

TEST(EmdIndexReader, DamagedImagesGiveTheirErrorKinds) {
  const std::vector<uint8_t> good = SmallImage();
  const uint32_t index_size = IndexSizeOf(good);
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    int kind;
  };
  std::vector<Case> cases;
  // Each change works on a fresh copy of the good image, so the cases don't add up.
  const auto damaged = [&](const char* what, int kind, auto change) {
    std::vector<uint8_t> image = good;
    change(&image);
    cases.push_back({what, image, kind});
  };
  damaged("short header", TB_ERR_READ, [](auto* image) { image->resize(79); });
  damaged("signature", TB_ERR_READ, [](auto* image) { (*image)[10] ^= 1; });
  damaged("log2 17", TB_ERR_BROKEN, [](auto* image) { (*image)[kEmdLog2Offset] = 17; });
  damaged("index size 83", TB_ERR_BROKEN, [](auto* image) { PutWord(image, kEmdIndexSizeOffset, 83); });
  damaged("23 distances", TB_ERR_BROKEN, [](auto* image) { (*image)[kEmdDistanceCountOffset] = 23; });
  damaged("format constant", TB_ERR_BROKEN, [](auto* image) { (*image)[kEmdFormatOffset + 3] ^= 0x10; });
  damaged("checksum", TB_ERR_BROKEN, [&](auto* image) { (*image)[index_size - 1] ^= 0x80; });
  // An index cut short is a read error, while one that is whole but wrong is a broken table.
  damaged("truncated index", TB_ERR_READ, [&](auto* image) { image->resize(index_size - 3); });
  damaged("huge block count", TB_ERR_BROKEN, [](auto* image) {
    PutWord(image, kEmdBlockCountOffset, 0x10000000);
    // With the checksum made valid again, the block count itself has to cause the refusal.
    FixChecksum(image);
  });
  damaged("no block", TB_ERR_BROKEN, [](auto* image) {
    PutWord(image, kEmdBlockCountOffset, 0);
    FixChecksum(image);
  });
  damaged("all zero lengths but stream cut", TB_ERR_BROKEN, [&](auto* image) {
    // The index ends right after the size fields: no room for code lengths.
    const uint32_t fields_end = kEmdHeaderBytes + 8 * 6 + (7 + 24) * 13 / 8 + 1;
    // The four added bytes are the room for the checksum, which FixChecksum then writes over what
    // stood there.
    PutWord(image, kEmdIndexSizeOffset, fields_end + 4);
    FixChecksum(image);
  });
  for (const Case& c : cases) {
    EmdIndex* index = nullptr;
    const int error = ReadIndexOf(c.image, &index);
    EXPECT_EQ(TbErrorKind(error), c.kind) << c.what;
    // A failed read must leave the caller nothing to free.
    EXPECT_EQ(index, nullptr) << c.what;
  }
  EXPECT_EQ(TbErrorKind(TbReadCompressedIndex(nullptr, nullptr)), TB_ERR_ARGUMENT);
}

TEST(EmdIndexReader, CountsItsMemory) {
  const std::vector<uint8_t> image = SmallImage();
  // Starting the global counter from 0 makes it equal to this one index's allocation.
  tb_memory_used = 0;
  EmdIndex* index = nullptr;
  ASSERT_EQ(ReadIndexOf(image, &index), 0);
  EXPECT_EQ(tb_memory_used, index->allocated_bytes);
  EXPECT_GT(index->allocated_bytes, static_cast<int64_t>(sizeof(int16_t) * (8192 + 2048)));
  TbFreeCompressedIndex(index);
  tb_memory_used = 0;
}

}  // namespace
