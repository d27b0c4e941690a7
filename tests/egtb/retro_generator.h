// Test support: a retrograde generator of small endgame tables (three and
// four men), by distance to mate, over its own position model and move
// rules; the tables are written in the engine's file layout through the
// class's index functions. Not in the engine's play path.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A value by plies to mate, from the side to move's view: 0 draw, 1000 - p
// a mate in p plies (p odd), -(1000 - p) mated in p plies (p even).
constexpr int16_t kRetroIllegal = INT16_MIN;
constexpr int RetroPlies(int16_t value) { return value > 0 ? 1000 - value : 1000 + value; }

struct RetroTable {
  std::string name;        // "kqk"
  std::vector<int> types;  // men in state order: white king, black king, white men, black men
  std::vector<int> sides;  // 0 White (the class's first side), 1 Black
  // Per side to move, by state; the white king is kept on files a to d
  // (other positions are their mirror images).
  std::vector<int16_t> value[2];
};

// State index of men on squares (white king on files a to d).
uint32_t RetroStateIndex(const RetroTable& table, const std::vector<int>& squares);
// Value of any legal placement of the table's men (mirrored as needed).
int16_t RetroValue(const RetroTable& table, const std::vector<int>& squares, int side_to_move);
// Squares of a state index.
std::vector<int> RetroSquares(const RetroTable& table, uint32_t state);

// Generates a class ("kqk", "krk", "kpk", "kbnk", ...); conversions
// (captures, promotions) are valued from `subtables` or as draws when the
// material cannot mate.
RetroTable GenerateRetroTable(const std::string& name, const std::map<std::string, const RetroTable*>& subtables);

// The table of one side to move in the engine's layout (one byte per entry,
// 127 where no legal position lands). False in *consistent when two
// positions with one index got different values.
std::vector<uint8_t> RetroTableBytes(const RetroTable& table, int side_to_move, bool* consistent);

// A directory holding kqk, krk and kpk (and kbnk when asked for: it takes
// a minute to make) for both sides to move, made once per build directory
// and reused: "<name>.nbw"/".nbb" uncompressed and the same under "emd/"
// compressed as "<name>.nbw.emd".
const std::string& GeneratedTablesDir(bool with_four_men = false);

// The generated tables themselves (generated once per process).
const RetroTable& GeneratedTable(const std::string& name);
