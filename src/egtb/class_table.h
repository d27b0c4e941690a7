// The 440 tablebase material classes: name, flags, entry counts and the two
// index functions of each, and the registration state the probe asks about.
//
// Registration API for the table-file registry: when it registers a file of
// class c and table side s (0: the class's White to move, 1: its Black to
// move) it calls TbRegisterClass(c, s), which builds the index tables and the
// material trie on first use, enters the class into the trie (+c under its
// material, then -c under the exchanged material unless TB_SYMMETRIC; kpkp
// therefore answers -6) and makes TbAvailable(c, s) answer 1. TbSetAvailable
// withdraws or restores a side (a file that can no longer be read);
// TbClearRegistrations forgets every side (a new initialisation) while the
// trie keeps its entries. All of these run on the main thread; TbAvailable,
// TbIndexFunction and the class table are read by every search thread.
//
// Who writes what: the registry on the main thread while nothing probes
// ("egtb"); read-only during a search.
#pragma once

#include <array>
#include <cstdint>

#include "egtb/index_scheme.h"

// Class flags.
constexpr uint8_t TB_SYMMETRIC = 1;  // same men on both sides: the side-0 table serves both
constexpr uint8_t TB_TWO_BYTE = 2;   // two-byte entries
constexpr uint8_t TB_SPLIT = 4;      // each side stored as several chunk files

constexpr int kTbClassCount = 440;

// A split table side is stored as chunk files of this many bytes of table
// data, the last one shorter; no side needs more than TB_MAX_CHUNKS.
constexpr uint64_t TB_CHUNK_BYTES = uint64_t{1} << 31;
constexpr int TB_MAX_CHUNKS = 18;

struct TbClassEntry {
  int32_t class_number;
  uint8_t flags;
  TbIndexFunctionPtr index_function[2];  // null only for entry 0 (no class: no result)
  char name[8];
  uint64_t entry_count[2];
};

// Entry 0 ("kk") stands for no class.
extern const std::array<TbClassEntry, kTbClassCount + 1> TbClassTable;

// Men on the board (kings included) of a class: 3, 4, 5 or 6.
int TbMenOfClass(int class_number);

// 1 when a file of the class and table side is registered (side 0 for
// TB_SYMMETRIC classes whatever side is asked), else 0.
int32_t TbAvailable(int class_number, int table_side);

// index_function[side] of the class, as stored.
TbIndexFunctionPtr TbIndexFunction(int class_number, int table_side);

// Number of files of a table side: 1 unless TB_SPLIT, else the entries'
// bytes / TB_CHUNK_BYTES + 1; 0 for a class number or side out of range.
int TbChunkCount(int class_number, int table_side);

// See the header comment. Returns 1, or 0 when the class number or side is
// out of range (nothing changes then).
int TbRegisterClass(int class_number, int table_side);
void TbSetAvailable(int class_number, int table_side, int available);
void TbClearRegistrations();

// Stores +c under the class's material and, unless TB_SYMMETRIC, -c under the
// exchanged material (for kpkp the -c stays). 1 stored, 0 failed.
int TbRegisterMaterial(const TbClassEntry* entry);
