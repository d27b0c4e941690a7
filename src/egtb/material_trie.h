// The material lookup: ten counts (White pawns, knights, bishops, rooks,
// queens, then Black's) to a signed class number: +c for class c with White
// as the class's first side, -c with the colours exchanged, 0 for none or
// for more than four men besides the kings. A ten-level tree whose nodes
// keep the room left for men, built once and never freed.
#pragma once

#include <cstdint>

constexpr int kMaterialCounts = 10;

struct MaterialSignature {
  int32_t count[kMaterialCounts];
};

// Builds the tree below the root once; later calls return at once.
void MaterialTrieInit();

// The stored signed class, or 0. Lock-free, no allocation; MaterialTrieInit
// must have run (it answers 0 before).
int32_t MaterialTrieLookup(const MaterialSignature& signature);

// Stores `value` under the signature; 0 (nothing stored) when a count exceeds
// the room of its level.
int MaterialTrieStore(int32_t value, const MaterialSignature& signature);

// Reads one side's men up to the next "k" or the end: p, n, b, r, q (any other
// letter counts as a pawn) into counts[0..4]; returns where it stopped.
const char* ParseSidePieces(int32_t counts[5], const char* text);

// Fills the signature from a class name such as "kbnkp"; returns the position
// after the second side.
const char* ParseClassName(MaterialSignature* signature, const char* name);
