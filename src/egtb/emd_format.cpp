/*
 * Defines the signature, compared over all 64 bytes, padding included.
 */
#include "egtb/emd_format.h"

const uint8_t kEmdSignature[kEmdSignatureBytes] = "Tolvar endgame table, blocks of Huffman-coded LZ, format 1";
