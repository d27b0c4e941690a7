// Canonical Huffman codes of compressed table files: building a decode
// table from a list of code lengths, reading such a list from a bit stream,
// and decoding one symbol.
//
// A decode table for d direct bits and n symbols has 2^d direct entries and
// 2n tree entries. A direct entry >= 0 is symbol * 32 + code length; < 0 it
// is -q, where entries q and q + 1 follow a next bit of 0 or 1. A tree entry
// >= 0 is a plain symbol, < 0 the -q of a further pair.
#pragma once

#include <cstdint>

#include "egtb/emd_format.h"

constexpr int HuffmanTableEntries(int symbols, int direct_bits) { return (1 << direct_bits) + 2 * symbols; }

// Builds the table of the canonical code (shorter codes first, equal lengths
// in symbol order) of `lengths` (0 = unused, at most 31). The code must fill
// its code space exactly, except two degenerate lists that decode without
// reading a bit: all lengths 0 (symbol 0) and a single length of 1. Answers
// 0 or TB_ERR_BROKEN.
int BuildHuffmanTable(int16_t* table, const uint8_t* lengths, int symbols, int direct_bits);

// Reads a list of `count` code lengths: a leading all-zero bit, then for up
// to 128 lengths a bit width and the values with counted zero runs, for more
// lengths such a list of 128 that gives two codes for lengths and runs.
// Answers 0 or TB_ERR_BROKEN; the reader is left after the list.
int DecodeCodeLengths(BitReader* reader, uint8_t* lengths, int count);

// Decodes one symbol with a table of `direct_bits` direct bits.
inline int DecodeSymbol(BitReader* reader, const int16_t* table, int direct_bits) {
  int entry = table[reader->window >> (32 - direct_bits)];
  if (entry >= 0) {
    BitReaderSkip(reader, entry & 31);
    return entry >> 5;
  }
  BitReaderSkip(reader, direct_bits);
  do {
    entry = table[-entry + static_cast<int>(reader->window >> 31)];
    BitReaderSkip(reader, 1);
  } while (entry < 0);
  return entry;
}
