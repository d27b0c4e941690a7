/*
 * Maps ten counts to an integer by walking a tree, one level per count, with the answer kept in a
 * node of the last level. Lookup and store share the walk in LastLevel, and the room left in each
 * node is what rejects a signature with too many men. One atomic flag publishes the finished tree,
 * after which only the values change. The parsers turn a class name into the same ten counts, so a
 * name and a position with equal men reach the same value.
 */
#include "egtb/material_trie.h"

#include <atomic>
#include <new>

#include "egtb/tb_alloc.h"

namespace {

constexpr int kRootRoom = 4;  // at most four men besides the kings

struct TrieNode {
  int32_t room;
  TrieNode* child[kRootRoom + 1];
  // Class numbers on the last level; written on the main thread while a
  // search may read them.
  std::atomic<int32_t> value[kRootRoom + 1];
};

TrieNode material_trie_root{kRootRoom, {}, {}};
std::atomic<bool> material_trie_built{false};

// Each child gets the room its parent has left, so the counts along a path never add up to more
// than kRootRoom. Starting at 8 and stopping at 0 gives nine levels below the root.
TrieNode* MaterialTrieNode(int room, int levels) {
  TrieNode* node = new (TbAlloc(sizeof(TrieNode))) TrieNode{room, {}, {}};
  for (int i = 0; i <= room; ++i) {
    node->value[i].store(0, std::memory_order_relaxed);
    node->child[i] = levels == 0 ? nullptr : MaterialTrieNode(room - i, levels - 1);
  }
  return node;
}

// The node of the last level for the signature, or null when a count does
// not fit its level.
const TrieNode* LastLevel(const MaterialSignature& signature) {
  const TrieNode* node = &material_trie_root;
  for (int level = 0; level < kMaterialCounts - 1; ++level) {
    // The cast makes a negative count huge, so one comparison rejects both ends. For kbnkp the
    // room goes 4, 4, 3, 2 and drops to 1 at Black's pawn.
    const uint32_t count = static_cast<uint32_t>(signature.count[level]);
    if (count > static_cast<uint32_t>(node->room)) return nullptr;
    node = node->child[count];
  }
  return node;
}

}  // namespace

void MaterialTrieInit() {
  if (material_trie_built.load(std::memory_order_acquire)) return;
  for (int i = 0; i <= kRootRoom; ++i) material_trie_root.child[i] = MaterialTrieNode(kRootRoom - i, 8);
  // Must follow the last child pointer: a thread that sees true through the acquire load then sees
  // the whole tree.
  material_trie_built.store(true, std::memory_order_release);
}

int32_t MaterialTrieLookup(const MaterialSignature& signature) {
  if (!material_trie_built.load(std::memory_order_acquire)) return 0;
  const TrieNode* node = LastLevel(signature);
  const uint32_t count = static_cast<uint32_t>(signature.count[kMaterialCounts - 1]);
  if (node == nullptr || count > static_cast<uint32_t>(node->room)) return 0;
  return node->value[count].load(std::memory_order_relaxed);
}

int MaterialTrieStore(int32_t value, const MaterialSignature& signature) {
  MaterialTrieInit();
  TrieNode* node = const_cast<TrieNode*>(LastLevel(signature));
  const uint32_t count = static_cast<uint32_t>(signature.count[kMaterialCounts - 1]);
  if (node == nullptr || count > static_cast<uint32_t>(node->room)) return 0;
  node->value[count].store(value, std::memory_order_relaxed);
  return 1;
}

const char* ParseSidePieces(int32_t counts[5], const char* text) {
  for (int i = 0; i < 5; ++i) counts[i] = 0;
  for (; *text != '\0' && *text != 'k'; ++text) {
    switch (*text) {
      case 'n':
        ++counts[1];
        break;
      case 'b':
        ++counts[2];
        break;
      case 'r':
        ++counts[3];
        break;
      case 'q':
        ++counts[4];
        break;
      default:
        ++counts[0];
        break;
    }
  }
  return text;
}

const char* ParseClassName(MaterialSignature* signature, const char* name) {
  if (*name == '\0') {
    for (int32_t& c : signature->count) c = 0;
    return name;
  }
  const char* end = ParseSidePieces(signature->count, name + 1);
  if (*end == '\0') {
    for (int i = 5; i < kMaterialCounts; ++i) signature->count[i] = 0;
    return end;
  }
  return ParseSidePieces(signature->count + 5, end + 1);
}
