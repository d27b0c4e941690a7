// Test support: writes compressed table files in the engine's block format,
// so the reader, decoder and cache can be tested on files made here. Not in
// the engine's play path.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "egtb/emd_format.h"

// One symbol of a coded block with its extra bits.
struct EmdToken {
  int symbol;
  int extra_bits;
  uint32_t extra;
};

EmdToken LiteralToken(uint8_t byte);
// A copy of `length` bytes (1 up) from the distance of `slot`.
EmdToken CopyToken(int slot, int length);

struct EmdBlockPlan {
  bool stored = false;           // the block's bytes as they are
  std::vector<EmdToken> tokens;  // a coded block's symbols
};

struct EmdFileSpec {
  std::vector<uint8_t> data;                   // the table bytes, cut into blocks of 8192
  std::array<int, kEmdDistances> distances{};  // bytes back, per slot
  std::vector<EmdBlockPlan> plans;             // one per block
  std::vector<uint8_t> code_lengths;           // kEmdSymbols lengths; empty: built from the tokens
  int max_code_length = kEmdMaxCodeLength;
};

// Header, index section and blocks of a compressed table file.
std::vector<uint8_t> WriteEmdFile(const EmdFileSpec& spec);

// Compresses table bytes: picks 24 distances, codes every block with greedy
// matches and stores the blocks that coding does not make smaller.
struct EmdEncodeOptions {
  bool store_all = false;
  int max_code_length = kEmdMaxCodeLength;
};
std::vector<uint8_t> EncodeEmdFile(const std::vector<uint8_t>& data, const EmdEncodeOptions& options = {});

// Huffman code lengths for symbol counts, none above `max_length`; a single
// used symbol gets length 1, no used symbol leaves every length 0.
std::vector<uint8_t> HuffmanLengths(const std::vector<uint64_t>& counts, int max_length);

// Writes a list of code lengths in the index's code-length form.
class EmdBitWriter;
void WriteCodeLengths(EmdBitWriter* writer, const std::vector<uint8_t>& lengths);

class EmdBitWriter {
 public:
  void Write(uint32_t value, int bits);
  void AlignToByte();
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  uint64_t bit_count() const { return bit_count_; }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t bit_count_ = 0;
};
