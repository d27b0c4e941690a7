/*
 * Builds the tables that DecodeSymbol walks and reads the code-length lists they are built from.
 * The two halves depend on each other: a long list is itself Huffman-coded, so DecodeCodeLengths
 * first reads a short list, has BuildHuffmanTable make two small tables from it, and decodes the
 * long list with those. Nothing here tests whether the reader ran past its end; the caller must do
 * so after a successful read.
 */
#include "egtb/huffman.h"

#include <array>

namespace {

// Marks a table entry not yet filled while the table is built; no pair index
// of a table reaches 32768.
constexpr int16_t kUnfilled = INT16_MIN;

constexpr int kBrokenLength = TbError(TB_ERR_BROKEN, 1);
constexpr int kBrokenIncomplete = TbError(TB_ERR_BROKEN, 2);
constexpr int kBrokenSingle = TbError(TB_ERR_BROKEN, 3);
constexpr int kBrokenWidth = TbError(TB_ERR_BROKEN, 4);
constexpr int kBrokenRun = TbError(TB_ERR_BROKEN, 5);
constexpr int kBrokenValue = TbError(TB_ERR_BROKEN, 6);

}  // namespace

int BuildHuffmanTable(int16_t* table, const uint8_t* lengths, int symbols, int direct_bits) {
  const int direct = 1 << direct_bits;
  const int entries = HuffmanTableEntries(symbols, direct_bits);
  std::array<int, kEmdMaxCodeLength + 1> per_length{};
  int used = 0;
  int single = 0;
  for (int s = 0; s < symbols; ++s) {
    if (lengths[s] > kEmdMaxCodeLength) return kBrokenLength;
    if (lengths[s] != 0) {
      ++per_length[lengths[s]];
      ++used;
      single = s;
    }
  }
  // Handled before the completeness test, which would refuse a lone length of 1. The entries carry
  // code length 0, so DecodeSymbol takes no bits.
  if (used <= 1) {
    if (used == 1 && lengths[single] != 1) return kBrokenSingle;
    const int16_t entry = static_cast<int16_t>(single * 32);
    for (int i = 0; i < entries; ++i) table[i] = i < direct ? entry : 0;
    return 0;
  }
  // A complete code pairs off exactly at every length, ending in one root.
  uint64_t carry = 0;
  // Lengths 1, 2, 2 pass: two codes of length 2 merge into one, which pairs with the code of
  // length 1 to leave a carry of 1. Lengths 1, 2 leave an odd count at 2, and four codes of length
  // 1 end with a carry of 2.
  for (int length = kEmdMaxCodeLength; length >= 1; --length) {
    carry += per_length[length];
    if ((carry & 1) != 0) return kBrokenIncomplete;
    carry >>= 1;
  }
  if (carry != 1) return kBrokenIncomplete;

  std::array<uint32_t, kEmdMaxCodeLength + 2> next_code{};
  uint32_t code = 0;
  for (int length = 1; length <= kEmdMaxCodeLength; ++length) {
    // Lengths 1, 2, 2 give first codes 0 and (0 + 1) << 1 = 2, so the codes are 0, 10 and 11.
    code = (code + per_length[length - 1]) << 1;
    next_code[length] = code;
  }
  for (int i = 0; i < entries; ++i) table[i] = kUnfilled;
  int next_pair = direct;
  for (int s = 0; s < symbols; ++s) {
    const int length = lengths[s];
    if (length == 0) continue;
    const uint32_t value = next_code[length]++;
    if (length <= direct_bits) {
      const int span = 1 << (direct_bits - length);
      const int first = static_cast<int>(value) << (direct_bits - length);
      // Every index that begins with the code gets the entry: with 13 direct bits, code 10 fills
      // 4096 to 6143. The packing limits symbols to 1023, since 1023 * 32 + 31 is the int16_t
      // maximum.
      for (int i = 0; i < span; ++i) table[first + i] = static_cast<int16_t>(s * 32 + length);
      continue;
    }
    // Walk the prefix, then one bit per tree level, making pairs as needed.
    int slot = static_cast<int>(value >> (length - direct_bits));
    // A code of 15 bits with 13 direct bits takes two steps here: the direct entry points to a
    // pair, and one entry of that pair points to a second pair, which holds the symbol.
    for (int bit = length - direct_bits - 1; bit >= 0; --bit) {
      if (table[slot] == kUnfilled) {
        if (next_pair + 2 > entries) return kBrokenIncomplete;
        table[slot] = static_cast<int16_t>(-next_pair);
        table[next_pair] = kUnfilled;
        table[next_pair + 1] = kUnfilled;
        next_pair += 2;
      } else if (table[slot] >= 0) {
        return kBrokenIncomplete;
      }
      slot = -table[slot] + static_cast<int>((value >> bit) & 1);
    }
    // No length is packed in, because DecodeSymbol has already skipped the bits one level at a
    // time.
    table[slot] = static_cast<int16_t>(s);
  }
  for (int i = 0; i < entries; ++i) {
    if (table[i] == kUnfilled) {
      // A gap in the part in use means an unassigned bit pattern; pairs that were never handed out
      // are just cleared.
      if (i < next_pair) return kBrokenIncomplete;
      table[i] = 0;
    }
  }
  return 0;
}

namespace {

// The short form: a bit width, then one value per length, each 0 followed
// by a count of further zeros.
int DecodeShortLengths(BitReader* reader, uint8_t* lengths, int count) {
  const int width = static_cast<int>(BitReaderRead(reader, 5));
  // A width of 0 would read zeros without taking a bit for them.
  if (width == 0) return kBrokenWidth;
  int i = 0;
  while (i < count) {
    const uint32_t value = BitReaderRead(reader, width);
    if (value > kEmdMaxCodeLength) return kBrokenValue;
    lengths[i++] = static_cast<uint8_t>(value);
    if (value != 0) continue;
    const int zeros = static_cast<int>(BitReaderRead(reader, 4));
    // The first zero is already stored, so a count of 5 makes six zeros in all.
    if (zeros > count - i) return kBrokenRun;
    for (int z = 0; z < zeros; ++z) lengths[i++] = 0;
  }
  return 0;
}

}  // namespace

int DecodeCodeLengths(BitReader* reader, uint8_t* lengths, int count) {
  if (BitReaderRead(reader, 1) == 1) {
    for (int i = 0; i < count; ++i) lengths[i] = 0;
    return 0;
  }
  // The nested call below asks for exactly 128 lengths and so ends here, which limits the
  // recursion to one level.
  if (count <= kEmdLengthList) return DecodeShortLengths(reader, lengths, count);

  std::array<uint8_t, kEmdLengthList> list{};
  int error = DecodeCodeLengths(reader, list.data(), kEmdLengthList);
  if (error != 0) return error;
  constexpr int kTableSize = HuffmanTableEntries(kEmdLengthCodeSymbols, kEmdLengthDirectBits);
  std::array<int16_t, kTableSize> length_code{};
  std::array<int16_t, kTableSize> run_code{};
  error = BuildHuffmanTable(length_code.data(), list.data(), kEmdLengthCodeSymbols, kEmdLengthDirectBits);
  if (error != 0) return error;
  // The first 64 lengths of the list describe the length code, the last 64 the run code.
  error = BuildHuffmanTable(run_code.data(), list.data() + kEmdLengthCodeSymbols, kEmdLengthCodeSymbols,
                            kEmdLengthDirectBits);
  if (error != 0) return error;

  int i = 0;
  while (i < count) {
    const int symbol = DecodeSymbol(reader, length_code.data(), kEmdLengthDirectBits);
    if (symbol <= kEmdMaxCodeLength) {
      lengths[i++] = static_cast<uint8_t>(symbol);
      continue;
    }
    // A run of one length: short runs by symbol, long ones by extra bits.
    const int value = symbol - (kEmdMaxCodeLength + 1);
    const int run_symbol = DecodeSymbol(reader, run_code.data(), kEmdLengthDirectBits);
    uint64_t run = 0;
    if (run_symbol <= kEmdMaxCodeLength) {
      run = static_cast<uint64_t>(run_symbol) + 2;
    } else {
      const int bits = run_symbol - (kEmdMaxCodeLength + 1);
      // Continues where the short runs of 2 to 33 stop: run symbol 32 gives 34, 33 gives 35 or 36,
      // and 34 gives 37 to 40. With 31 extra bits the sum can pass 32 bits, hence the 64-bit type.
      run = (uint64_t{1} << bits) + 33 + BitReaderRead(reader, bits);
    }
    if (run > static_cast<uint64_t>(count - i)) return kBrokenRun;
    for (uint64_t r = 0; r < run; ++r) lengths[i++] = static_cast<uint8_t>(value);
  }
  return 0;
}
