// The fixed numbers of compressed table files (header layout, signature,
// block size, error codes) and the most-significant-bit-first bit reader
// that the index reader and the block decoder share.
#pragma once

#include <cstddef>
#include <cstdint>

// Header: 64-byte signature, index size, two unread bytes, log2 of the block
// size, distance count, block count and the format constant, all big-endian.
constexpr int kEmdHeaderBytes = 80;
constexpr int kEmdSignatureBytes = 64;
constexpr int kEmdIndexSizeOffset = 64;
constexpr int kEmdLog2Offset = 70;
constexpr int kEmdDistanceCountOffset = 71;
constexpr int kEmdBlockCountOffset = 72;
constexpr int kEmdFormatOffset = 76;
constexpr uint32_t kEmdFormatConstant = 0x004001F5u;
constexpr int kEmdMinIndexSize = 84;
constexpr int kEmdMaxLog2 = 16;
constexpr int kEmdChecksumBytes = 4;
constexpr int kEmdBlockChecksumBytes = 8;

// Our files' identification text, NUL-padded to 64 bytes.
extern const uint8_t kEmdSignature[kEmdSignatureBytes];

// Table data is cut into blocks of this many bytes.
constexpr int kTbBlockLog2 = 13;
constexpr int TB_BLOCK_BYTES = 1 << kTbBlockLog2;

// The block code: 256 literals, then 24 distance slots of 32 length codes.
constexpr int kEmdDistances = 24;
constexpr int kEmdLengthCodes = 32;
constexpr int kEmdLiterals = 256;
constexpr int kEmdSymbols = kEmdLiterals + kEmdDistances * kEmdLengthCodes;
constexpr int kEmdDirectBits = 13;
// Code lengths of the block code are sent with two small codes of 64 symbols.
constexpr int kEmdLengthList = 128;
constexpr int kEmdLengthCodeSymbols = 64;
constexpr int kEmdLengthDirectBits = 8;
constexpr int kEmdMaxCodeLength = 31;

// Error codes: the low eight bits give the kind, the bits above the check.
constexpr int TB_ERR_READ = 2;
constexpr int TB_ERR_MEMORY = 5;
constexpr int TB_ERR_BROKEN = 6;
constexpr int TB_ERR_ARGUMENT = 7;
constexpr int TbErrorKind(int code) { return code & 0xFF; }
constexpr int TbError(int kind, int check) { return kind | (check << 8); }

// Bit reader over a byte string, most significant bit first. `window` holds
// the next unread bits at its top; `fill` is their count minus 16. Bytes at
// or beyond `size` read as zero, so a damaged stream never reads outside its
// buffer; `BitsConsumed` tells whether it ran past the end.
struct BitReader {
  const uint8_t* bytes;
  size_t size;
  size_t next;
  uint32_t window;
  int32_t fill;
};

inline uint32_t BitReaderByte(BitReader* reader) {
  uint32_t byte = reader->next < reader->size ? reader->bytes[reader->next] : 0;
  ++reader->next;
  return byte;
}

inline void BitReaderStart(BitReader* reader, const uint8_t* bytes, size_t size) {
  reader->bytes = bytes;
  reader->size = size;
  reader->next = 0;
  reader->window = 0;
  for (int i = 0; i < 4; ++i) reader->window = (reader->window << 8) | BitReaderByte(reader);
  reader->fill = 16;
}

// Drops `count` bits (0 to 16) and loads two more bytes when 16 or fewer remain.
inline void BitReaderSkip(BitReader* reader, int count) {
  reader->window <<= count;
  reader->fill -= count;
  if (reader->fill <= 0) {
    uint32_t pair = BitReaderByte(reader) << 8;
    pair |= BitReaderByte(reader);
    reader->window |= pair << -reader->fill;
    reader->fill += 16;
  }
}

// Reads a field of `count` bits (0 to 32).
inline uint32_t BitReaderRead(BitReader* reader, int count) {
  uint32_t value = 0;
  while (count > 0) {
    int part = count > 16 ? 16 : count;
    value = (value << part) | (reader->window >> (32 - part));
    BitReaderSkip(reader, part);
    count -= part;
  }
  return value;
}

inline uint64_t BitsConsumed(const BitReader& reader) {
  return static_cast<uint64_t>(reader.next) * 8 - static_cast<uint64_t>(reader.fill + 16);
}

inline bool BitReaderOverrun(const BitReader& reader) {
  return BitsConsumed(reader) > static_cast<uint64_t>(reader.size) * 8;
}

inline uint32_t ReadBigEndian32(const uint8_t* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}
