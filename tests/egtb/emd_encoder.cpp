/*
 * Builds compressed table images in memory, either from hand-made tokens or from plain table
 * bytes, for the decoder to read back. EncodeEmdFile picks copy distances for the whole data,
 * turns each block into literals and copies, derives one prefix code shared by the blocks and
 * marks as stored those that gain nothing. WriteEmdFile then lays out such a spec: header, block
 * checksums, packed fields, code lengths, index checksum and the blocks themselves. The code must
 * be fixed before a block is coded, and the blocks coded before the index is written, because the
 * index holds their sizes.
 */
#include "emd_encoder.h"

#include <algorithm>
#include <cstring>
#include <queue>
#include <utility>

#include "egtb/checksum.h"

// Packs the lowest `bits` bits of value, highest first, filling each byte from the top down. A new
// zero byte is appended when the last one is full, so bits not yet written stay 0: Write(5, 3) on
// an empty writer gives 0xA0. With bits 0 nothing is written.
void EmdBitWriter::Write(uint32_t value, int bits) {
  for (int bit = bits - 1; bit >= 0; --bit) {
    if (bit_count_ % 8 == 0) bytes_.push_back(0);
    if (((value >> bit) & 1) != 0) bytes_.back() |= static_cast<uint8_t>(0x80 >> (bit_count_ % 8));
    ++bit_count_;
  }
}

// Counts the unused bits of the last byte as written zeros, so the next Write opens a new byte.
void EmdBitWriter::AlignToByte() { bit_count_ = bytes_.size() * 8; }

EmdToken LiteralToken(uint8_t byte) { return {byte, 0, 0}; }

EmdToken CopyToken(int slot, int length) {
  int code = length - 1;
  int extra_bits = 0;
  uint32_t extra = 0;
  if (length > 15) {
    // From code 15 on: base 2^(code - 14) + 14 with code - 14 extra bits.
    extra_bits = 1;
    while ((1 << (extra_bits + 1)) + 14 <= length) ++extra_bits;
    // Length 300, for example: 2^8 + 14 = 270 fits and 2^9 + 14 does not, so the code is 22 with 8
    // extra bits that hold 30. Lengths 1 to 15 skip this and use codes 0 to 14.
    code = extra_bits + 14;
    extra = static_cast<uint32_t>(length - ((1 << extra_bits) + 14));
  }
  return {kEmdLiterals + slot * kEmdLengthCodes + code, extra_bits, extra};
}

namespace {

// Depths of a Huffman tree over the used symbols.
std::vector<int> TreeDepths(const std::vector<uint64_t>& counts) {
  const int n = static_cast<int>(counts.size());
  // Leaves are numbered 0 to n - 1 and joined nodes from n up; n leaves take at most n - 1 joins,
  // so 2n places are enough.
  std::vector<int> parent(2 * n, -1);
  using Item = std::pair<uint64_t, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  for (int s = 0; s < n; ++s) {
    if (counts[s] != 0) queue.push({counts[s], s});
  }
  int next = n;
  // Joins the two lightest nodes until one is left: counts 5, 2, 1 first join 1 and 2, then 3 and
  // 5, for depths 1, 2, 2. A lone symbol is not joined and keeps depth 0.
  while (queue.size() > 1) {
    const Item a = queue.top();
    queue.pop();
    const Item b = queue.top();
    queue.pop();
    parent[a.second] = next;
    parent[b.second] = next;
    queue.push({a.first + b.first, next++});
  }
  std::vector<int> depth(n, 0);
  for (int s = 0; s < n; ++s) {
    if (counts[s] == 0) continue;
    for (int node = s; parent[node] >= 0; node = parent[node]) ++depth[s];
  }
  return depth;
}

// Canonical code values for lengths, as the decoder assigns them.
std::vector<uint32_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
  std::array<uint32_t, kEmdMaxCodeLength + 2> per_length{};
  for (uint8_t length : lengths) {
    if (length != 0) ++per_length[length];
  }
  std::array<uint32_t, kEmdMaxCodeLength + 2> next{};
  uint32_t code = 0;
  for (int length = 1; length <= kEmdMaxCodeLength; ++length) {
    // The first code of a length follows the last code of the length before, with a 0 bit added.
    // Lengths 1, 2, 2 start at 0 and at (0 + 1) << 1 = 2, so the codes are 0, 10 and 11 in binary.
    // Within a length, codes rise with the symbol number.
    code = (code + per_length[length - 1]) << 1;
    next[length] = code;
  }
  std::vector<uint32_t> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
  }
  return codes;
}

void WriteSymbol(EmdBitWriter* writer, const std::vector<uint8_t>& lengths, const std::vector<uint32_t>& codes,
                 int symbol) {
  // The degenerate codes (a lone symbol of length 1) take no bits.
  int used = 0;
  for (uint8_t length : lengths) used += length != 0 ? 1 : 0;
  if (used <= 1) return;
  writer->Write(codes[symbol], lengths[symbol]);
}

void WriteShortLengths(EmdBitWriter* writer, const std::vector<uint8_t>& lengths) {
  int width = 1;
  for (uint8_t length : lengths) {
    while ((1 << width) <= length) ++width;
  }
  // The width is that of the largest length, and each zero is followed by a 4-bit count of further
  // zeros. The list 3, 0, 0, 0, 2 has width 2 and is written as 3, 0, count 2, 2. A run of 20
  // zeros is split at 16, because the count stops at 15.
  writer->Write(static_cast<uint32_t>(width), 5);
  size_t i = 0;
  while (i < lengths.size()) {
    writer->Write(lengths[i], width);
    if (lengths[i++] != 0) continue;
    uint32_t zeros = 0;
    while (zeros < 15 && i < lengths.size() && lengths[i] == 0) {
      ++zeros;
      ++i;
    }
    writer->Write(zeros, 4);
  }
}

// A run of one length (2 up) as a run symbol and its extra bits.
void RunSymbol(int run, int* symbol, int* bits, uint32_t* extra) {
  if (run <= 33) {
    *symbol = run - 2;
    *bits = 0;
    *extra = 0;
    return;
  }
  // Longer runs are grouped by powers of two above 33: a run of 40 leaves 7, so k is 2, the symbol
  // 34, and the two extra bits hold 7 - 4 = 3.
  int k = 0;
  while ((2 << k) <= run - 33) ++k;
  *symbol = 32 + k;
  *bits = k;
  *extra = static_cast<uint32_t>(run - 33 - (1 << k));
}

}  // namespace

std::vector<uint8_t> HuffmanLengths(const std::vector<uint64_t>& counts, int max_length) {
  std::vector<uint8_t> lengths(counts.size(), 0);
  std::vector<uint64_t> scaled = counts;
  int used = 0;
  for (uint64_t c : counts) used += c != 0 ? 1 : 0;
  if (used == 0) return lengths;
  // The tree gives a lone symbol depth 0, which would read as unused, so it gets length 1 here.
  if (used == 1) {
    for (size_t s = 0; s < counts.size(); ++s) lengths[s] = counts[s] != 0 ? 1 : 0;
    return lengths;
  }
  for (;;) {
    const std::vector<int> depth = TreeDepths(scaled);
    const int deepest = *std::max_element(depth.begin(), depth.end());
    if (deepest <= max_length) {
      for (size_t s = 0; s < counts.size(); ++s) lengths[s] = static_cast<uint8_t>(depth[s]);
      return lengths;
    }
    // Flatten the counts until the tree is shallow enough.
    for (uint64_t& c : scaled) {
      // Halving brings the counts closer together, and the + 1 keeps a used symbol from dropping
      // to 0 and losing its code: 1000, 10, 1 become 501, 6, 1. The loop cannot end if max_length
      // bits are too few to tell the used symbols apart.
      if (c != 0) c = c / 2 + 1;
    }
  }
}

void WriteCodeLengths(EmdBitWriter* writer, const std::vector<uint8_t>& lengths) {
  const bool all_zero = std::all_of(lengths.begin(), lengths.end(), [](uint8_t l) { return l == 0; });
  writer->Write(all_zero ? 1 : 0, 1);
  if (all_zero) return;
  if (lengths.size() <= kEmdLengthList) {
    WriteShortLengths(writer, lengths);
    return;
  }
  // Runs of equal lengths become a length symbol of 32 + value and a run symbol.
  struct Piece {
    int symbol;
    int run_symbol;
    int run_bits;
    uint32_t run_extra;
  };
  // The pieces are collected first because both codes depend on how often their symbols occur in
  // the whole list.
  std::vector<Piece> pieces;
  std::vector<uint64_t> symbol_counts(kEmdLengthCodeSymbols, 0);
  std::vector<uint64_t> run_counts(kEmdLengthCodeSymbols, 0);
  for (size_t i = 0; i < lengths.size();) {
    size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == lengths[i]) ++run;
    if (run >= 2) {
      // Lengths 7, 7, 7, 0 give symbol 39 with run symbol 1, then symbol 0 with no run. Lengths
      // must stay below 32, or single and run symbols would overlap.
      Piece piece{32 + lengths[i], 0, 0, 0};
      RunSymbol(static_cast<int>(run), &piece.run_symbol, &piece.run_bits, &piece.run_extra);
      ++run_counts[piece.run_symbol];
      pieces.push_back(piece);
    } else {
      pieces.push_back({lengths[i], -1, 0, 0});
    }
    ++symbol_counts[pieces.back().symbol];
    i += run;
  }
  const std::vector<uint8_t> symbol_lengths = HuffmanLengths(symbol_counts, 15);
  const std::vector<uint8_t> run_lengths = HuffmanLengths(run_counts, 15);
  std::vector<uint8_t> list(symbol_lengths);
  list.insert(list.end(), run_lengths.begin(), run_lengths.end());
  // The same leading flag as above; it is 0 because there is at least one piece and so at least
  // one nonzero length.
  writer->Write(0, 1);
  WriteShortLengths(writer, list);
  const std::vector<uint32_t> symbol_codes = CanonicalCodes(symbol_lengths);
  const std::vector<uint32_t> run_codes = CanonicalCodes(run_lengths);
  for (const Piece& piece : pieces) {
    WriteSymbol(writer, symbol_lengths, symbol_codes, piece.symbol);
    if (piece.run_symbol < 0) continue;
    WriteSymbol(writer, run_lengths, run_codes, piece.run_symbol);
    writer->Write(piece.run_extra, piece.run_bits);
  }
}

namespace {

void PutBigEndian32(std::vector<uint8_t>* out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

std::vector<uint8_t> CodeBlock(const EmdBlockPlan& plan, const std::vector<uint8_t>& lengths,
                               const std::vector<uint32_t>& codes) {
  EmdBitWriter writer;
  for (const EmdToken& token : plan.tokens) {
    WriteSymbol(&writer, lengths, codes, token.symbol);
    writer.Write(token.extra, token.extra_bits);
  }
  std::vector<uint8_t> bytes = writer.bytes();
  // A block of no bits still takes one byte: a stored size of 0 stands for a full block.
  if (bytes.empty()) bytes.assign(1, 0);
  return bytes;
}

}  // namespace

std::vector<uint8_t> WriteEmdFile(const EmdFileSpec& spec) {
  ChecksumTableInit();
  const size_t block_count = (spec.data.size() + TB_BLOCK_BYTES - 1) / TB_BLOCK_BYTES;
  // Lengths given by the caller are used unchanged, even if they do not suit the tokens; a token
  // whose symbol has length 0 then adds no code bits. Without them, the code is built from the
  // tokens of the blocks that are not stored.
  std::vector<uint8_t> lengths = spec.code_lengths;
  if (lengths.empty()) {
    std::vector<uint64_t> counts(kEmdSymbols, 0);
    for (const EmdBlockPlan& plan : spec.plans) {
      if (plan.stored) continue;
      for (const EmdToken& token : plan.tokens) ++counts[token.symbol];
    }
    lengths = HuffmanLengths(counts, spec.max_code_length);
  }
  const std::vector<uint32_t> codes = CanonicalCodes(lengths);

  std::vector<std::vector<uint8_t>> stored(block_count);
  for (size_t n = 0; n < block_count; ++n) {
    const size_t begin = n * TB_BLOCK_BYTES;
    const size_t end = std::min(spec.data.size(), begin + TB_BLOCK_BYTES);
    // There must be a plan for each block of data, as none is made up here.
    if (spec.plans[n].stored) {
      stored[n].assign(spec.data.begin() + static_cast<ptrdiff_t>(begin), spec.data.begin() + static_cast<ptrdiff_t>(end));
    } else {
      stored[n] = CodeBlock(spec.plans[n], lengths, codes);
    }
  }

  EmdBitWriter fields;
  // A full block wraps to 0. A coded block longer than TB_BLOCK_BYTES would wrap as well and be
  // recorded too short, so plans must not produce one.
  const auto size_field = [](size_t bytes) { return static_cast<uint32_t>(bytes % TB_BLOCK_BYTES); };
  for (size_t n = 0; n < block_count; ++n) fields.Write(size_field(stored[n].size()), kTbBlockLog2);
  fields.Write(size_field(spec.data.size() - (block_count - 1) * TB_BLOCK_BYTES), kTbBlockLog2);
  for (int distance : spec.distances) fields.Write(static_cast<uint32_t>(distance), kTbBlockLog2);
  // A separate writer makes the code lengths start on a byte boundary after the fields.
  EmdBitWriter code_lengths;
  WriteCodeLengths(&code_lengths, lengths);

  const size_t index_size = kEmdHeaderBytes + kEmdBlockChecksumBytes * block_count + fields.bytes().size() +
                            code_lengths.bytes().size() + kEmdChecksumBytes;
  std::vector<uint8_t> file(index_size, 0);
  std::memcpy(file.data(), kEmdSignature, kEmdSignatureBytes);
  PutBigEndian32(&file, kEmdIndexSizeOffset, static_cast<uint32_t>(index_size));
  file[kEmdLog2Offset] = kTbBlockLog2;
  file[kEmdDistanceCountOffset] = kEmdDistances;
  PutBigEndian32(&file, kEmdBlockCountOffset, static_cast<uint32_t>(block_count));
  PutBigEndian32(&file, kEmdFormatOffset, kEmdFormatConstant);
  size_t at = kEmdHeaderBytes;
  for (size_t n = 0; n < block_count; ++n) {
    const size_t begin = n * TB_BLOCK_BYTES;
    const size_t decoded = std::min(spec.data.size(), begin + TB_BLOCK_BYTES) - begin;
    // The first checksum covers the block's decoded bytes, the second its bytes as they lie in the
    // file; for a stored block the two cover the same bytes.
    PutBigEndian32(&file, at, ChecksumBytes(spec.data.data() + begin, static_cast<int64_t>(decoded)));
    PutBigEndian32(&file, at + 4, ChecksumBytes(stored[n].data(), static_cast<int64_t>(stored[n].size())));
    at += kEmdBlockChecksumBytes;
  }
  std::memcpy(file.data() + at, fields.bytes().data(), fields.bytes().size());
  at += fields.bytes().size();
  std::memcpy(file.data() + at, code_lengths.bytes().data(), code_lengths.bytes().size());
  // This has to come after every other write to the index, since it covers all of it but its own
  // bytes.
  PutBigEndian32(&file, index_size - kEmdChecksumBytes,
                 ChecksumBytes(file.data(), static_cast<int64_t>(index_size - kEmdChecksumBytes)));
  // Blocks follow one another without padding, so a block's position is the index size plus the
  // sizes of the blocks before it.
  for (const std::vector<uint8_t>& block : stored) file.insert(file.end(), block.begin(), block.end());
  return file;
}

namespace {

// Distances worth a slot: short ones and multiples of the strides of tables
// (ranks, king-pair blocks), ranked by how often they repeat a byte.
std::array<int, kEmdDistances> ChooseDistances(const std::vector<uint8_t>& data) {
  std::vector<int> candidates;
  for (int d = 1; d <= 96; ++d) candidates.push_back(d);
  for (int d = 128; d < TB_BLOCK_BYTES; d += 32) candidates.push_back(d);
  const size_t sample_end = std::min<size_t>(data.size(), 1 << 20);
  std::vector<std::pair<uint64_t, int>> ranked;
  for (int d : candidates) {
    uint64_t hits = 0;
    for (size_t i = static_cast<size_t>(d); i < sample_end; i += 11) {
      // Hits count where the source lies in the same block, because a copy cannot reach back past
      // the block's start.
      if (i % TB_BLOCK_BYTES >= static_cast<size_t>(d) && data[i] == data[i - d]) ++hits;
    }
    // The negated distance makes the shorter one win a tie in the descending sort.
    ranked.push_back({hits, -d});
  }
  std::sort(ranked.rbegin(), ranked.rend());
  std::array<int, kEmdDistances> distances{};
  for (int slot = 0; slot < kEmdDistances; ++slot) distances[slot] = -ranked[slot].second;
  return distances;
}

EmdBlockPlan GreedyTokens(const uint8_t* block, int length, const std::array<int, kEmdDistances>& distances) {
  EmdBlockPlan plan;
  int i = 0;
  while (i < length) {
    int best_length = 0;
    int best_slot = 0;
    for (int slot = 0; slot < kEmdDistances; ++slot) {
      const int d = distances[slot];
      // Skips sources before the block's start. The run may still overlap its own output: ten
      // equal bytes become one literal and a copy of 9 at distance 1. Distances must be above 0,
      // since a byte compared with itself would match to the end.
      if (d > i) continue;
      int run = 0;
      while (i + run < length && block[i + run] == block[i + run - d]) ++run;
      if (run > best_length) {
        best_length = run;
        best_slot = slot;
      }
    }
    // A single matching byte is written as a literal, although a copy of length 1 could be
    // expressed.
    if (best_length >= 2) {
      plan.tokens.push_back(CopyToken(best_slot, best_length));
      i += best_length;
    } else {
      plan.tokens.push_back(LiteralToken(block[i++]));
    }
  }
  return plan;
}

}  // namespace

std::vector<uint8_t> EncodeEmdFile(const std::vector<uint8_t>& data, const EmdEncodeOptions& options) {
  EmdFileSpec spec;
  spec.data = data;
  spec.max_code_length = options.max_code_length;
  spec.distances = ChooseDistances(data);
  const size_t block_count = (data.size() + TB_BLOCK_BYTES - 1) / TB_BLOCK_BYTES;
  for (size_t n = 0; n < block_count; ++n) {
    const size_t begin = n * TB_BLOCK_BYTES;
    const int length = static_cast<int>(std::min(data.size(), begin + TB_BLOCK_BYTES) - begin);
    if (options.store_all) {
      spec.plans.push_back({true, {}});
    } else {
      spec.plans.push_back(GreedyTokens(data.data() + begin, length, spec.distances));
    }
  }
  if (options.store_all) return WriteEmdFile(spec);

  // Blocks whose code is no shorter than their bytes are stored; a coded
  // block must differ in size from its bytes to be read as coded.
  std::vector<uint64_t> counts(kEmdSymbols, 0);
  for (const EmdBlockPlan& plan : spec.plans) {
    for (const EmdToken& token : plan.tokens) ++counts[token.symbol];
  }
  // Setting the lengths here makes WriteEmdFile use the very code the sizes below are measured
  // with. Were it to build its own after some blocks became stored, the counts would differ and a
  // block that had just fitted could grow.
  spec.code_lengths = HuffmanLengths(counts, spec.max_code_length);
  const std::vector<uint32_t> codes = CanonicalCodes(spec.code_lengths);
  for (size_t n = 0; n < block_count; ++n) {
    const size_t begin = n * TB_BLOCK_BYTES;
    const size_t length = std::min(data.size(), begin + TB_BLOCK_BYTES) - begin;
    if (CodeBlock(spec.plans[n], spec.code_lengths, codes).size() >= length) spec.plans[n].stored = true;
  }
  return WriteEmdFile(spec);
}
