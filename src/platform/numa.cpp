/*
 * Reads the machine's NUMA nodes and their processors from the system's node directory, then uses
 * them to place memory and threads. Each public query, allocation or launch first goes through
 * InitNumaTopology, which runs the discovery once under a spin lock; later calls pass on the flag
 * alone. When fewer than two nodes are found, or a node has no processors, memory is mapped and
 * threads are started without placement. A report writer has to be installed before the first of
 * these calls to receive the layout messages.
 */
#include "platform/numa.h"

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/memory.h"

namespace {

constexpr const char* kSystemNodeRoot = "/sys/devices/system/node";

// The layout is written once under numa_lock and published by the release
// store of numa_initialized; readers test that flag with acquire first.
std::atomic<int> numa_initialized{0};
std::atomic<int> numa_lock{0};
bool numa_enabled = false;
uint32_t highest_node = 0;
// Indexed after the exchange in PutCallerOnNodeZero, so an index here may differ from the system's
// node number.
CpuSet node_mask[kMaxNumaNodes];
std::atomic<uint32_t> next_node{0};

std::string node_root = kSystemNodeRoot;
int forced_ideal_cpu = -1;

// Set once at start-up, before the layout is first looked for.
NumaReportWriter report_writer = nullptr;

// One message of the layout, through the writer the program installed (the
// C library's until then).
__attribute__((format(printf, 1, 2))) void Report(const char* format, ...) {
  // Longer messages are cut to 255 characters.
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (report_writer != nullptr) {
    report_writer(text);
  } else {
    std::fputs(text, stdout);
  }
}

// The inner loop only reads, so waiting threads do not keep taking the cache line from the holder;
// the exchange is tried again once the lock looks free.
void TakeNumaLock() {
  while (numa_lock.exchange(1, std::memory_order_acquire) != 0) {
    while (numa_lock.load(std::memory_order_relaxed) != 0) SpinPause();
  }
}

void ReleaseNumaLock() { numa_lock.store(0, std::memory_order_release); }

// The highest n of the "node<n>" entries of the node directory; -1 when the
// directory cannot be read or holds none.
long HighestNodeNumber(const std::string& root) {
  DIR* directory = opendir(root.c_str());
  if (directory == nullptr) return -1;
  long highest = -1;
  while (const dirent* entry = readdir(directory)) {
    const char* name = entry->d_name;
    // The digit test comes first because strtol would also accept a sign or leading spaces.
    if (std::strncmp(name, "node", 4) != 0 || name[4] < '0' || name[4] > '9') continue;
    char* end = nullptr;
    const long number = std::strtol(name + 4, &end, 10);
    // The whole rest of the name must be a number: "node12" gives 12, while "node1x" is passed
    // over.
    if (*end == '\0' && number > highest) highest = number;
  }
  closedir(directory);
  return highest;
}

// A node's "cpulist" file ("0-3,8-11"); an absent or unreadable file gives
// an empty set.
void ReadNodeProcessors(const std::string& root, uint32_t node, CpuSet* set) {
  CpuSetClear(set);
  const std::string path = root + "/node" + std::to_string(node) + "/cpulist";
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return;
  char text[4096];
  const size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[length] = '\0';
  const char* cursor = text;
  // For "0-3,8-11" the first pass adds 0 to 3 and steps over the comma, the second adds 8 to 11,
  // and the newline ends the loop. A single number is a range with last equal to first.
  while (*cursor != '\0') {
    char* end = nullptr;
    const long first = std::strtol(cursor, &end, 10);
    if (end == cursor) break;
    long last = first;
    cursor = end;
    if (*cursor == '-') {
      last = std::strtol(cursor + 1, &end, 10);
      if (end == cursor + 1) break;
      cursor = end;
    }
    for (long cpu = first; cpu <= last && cpu < kMaxProcessors; ++cpu) CpuSetAdd(set, static_cast<int>(cpu));
    if (*cursor != ',') break;
    ++cursor;
  }
}

// Node 0 is made the node of the processor the main thread runs on.
void PutCallerOnNodeZero() {
  const int ideal = forced_ideal_cpu >= 0 ? forced_ideal_cpu : CurrentProcessor();
  Report("Current ideal CPU is %u\n", static_cast<unsigned>(ideal));
  // Nothing moves when the processor is unknown or already on node 0.
  if (ideal < 0 || CpuSetHas(node_mask[0], ideal)) return;
  for (uint32_t j = 1; j <= highest_node; ++j) {
    if (CpuSetHas(node_mask[j], ideal)) {
      Report("Exchanging nodes 0 and %u\n", j);
      const CpuSet first = node_mask[0];
      node_mask[0] = node_mask[j];
      node_mask[j] = first;
      return;
    }
  }
}

void DiscoverLayout() {
  Report("\nInitializing multiple threads.\n");
  const long highest = HighestNodeNumber(node_root);
  // A lone node0 gives 0 and an unreadable directory -1; neither leaves a choice of node.
  if (highest <= 0) {
    Report("System is SMP, not NUMA.\n");
    return;
  }
  numa_enabled = true;
  highest_node = highest > kMaxNumaNodes - 1 ? kMaxNumaNodes - 1 : static_cast<uint32_t>(highest);
  Report("System is NUMA. %u nodes reported by the system\n", highest_node + 1);
  // A gap in the numbering, such as node0 and node2 alone, leaves node 1 empty and so turns
  // placement off.
  for (uint32_t n = 0; n <= highest_node; ++n) {
    ReadNodeProcessors(node_root, n, &node_mask[n]);
    Report("Node %u CPUs: ", n);
    // A node without processors cannot hold a thread: placement is given up.
    if (CpuSetEmpty(node_mask[n])) numa_enabled = false;
    for (int cpu = 0; cpu < kMaxProcessors; ++cpu) {
      if (CpuSetHas(node_mask[n], cpu)) Report("%d ", cpu);
    }
    Report("\n");
  }
  PutCallerOnNodeZero();
}

[[noreturn]] void EndProcessForMemory() {
  // The code is taken before the flush, which may change errno. _exit does not flush streams
  // itself, so the messages are written out first.
  const int code = LastSystemError();
  std::fflush(stdout);
  _exit(code != 0 ? code : 1);
}

}  // namespace

void SetNumaReportWriter(NumaReportWriter writer) { report_writer = writer; }

void InitNumaTopology() {
  if (numa_initialized.load(std::memory_order_acquire)) return;
  TakeNumaLock();
  // Another thread may have finished the discovery while this one waited for the lock.
  if (!numa_initialized.load(std::memory_order_relaxed)) {
    DiscoverLayout();
    std::fflush(stdout);
    numa_initialized.store(1, std::memory_order_release);
  }
  ReleaseNumaLock();
}

void* AllocateOnNode(size_t size, int node) {
  InitNumaTopology();
  if (!numa_enabled) {
    void* block = MapZeroedPages(size);
    if (block == nullptr) EndProcessForMemory();
    return block;
  }
  CpuSet previous;
  const bool restore = GetThreadAffinity(&previous);
  // The calling thread moves to the node for the time of the memset, since the system places a
  // page where it is first written. The unsigned remainder keeps any node in range: with four
  // nodes, 5 becomes 1 and -1 becomes 3.
  SetThreadAffinity(node_mask[static_cast<uint32_t>(node) % (highest_node + 1)]);
  void* block = MapZeroedPages(size);
  if (block == nullptr) EndProcessForMemory();
  // The pages come zeroed; writing them now places them on this node.
  std::memset(block, 0, size);
  if (restore) SetThreadAffinity(previous);
  return block;
}

bool LaunchThreadOnNode(ThreadEntry entry, int argument, ThreadHandle* handle) {
  InitNumaTopology();
  if (!numa_enabled) return StartThread(entry, argument, nullptr, handle);
  // Launches go round the nodes starting after node 0, where the caller runs: with two nodes the
  // order is 1, 0, 1.
  uint32_t node = next_node.load(std::memory_order_relaxed) + 1;
  if (node > highest_node) node = 0;
  next_node.store(node, std::memory_order_relaxed);
  Report("Starting thread on node %u CPU mask %" PRId64 "\n", node,
              static_cast<int64_t>(node_mask[node].words[0]));
  std::fflush(stdout);
  const bool started = StartThread(entry, argument, &node_mask[node], handle);
  // This binds the calling thread, not the new one, to node 0, and it stays bound after the
  // return.
  SetThreadAffinity(node_mask[0]);
  return started;
}

bool NumaEnabled() {
  InitNumaTopology();
  return numa_enabled;
}

int NumaNodeCount() {
  InitNumaTopology();
  return numa_enabled ? static_cast<int>(highest_node) + 1 : 1;
}

const CpuSet& NumaNodeProcessors(int node) {
  InitNumaTopology();
  return node_mask[static_cast<uint32_t>(node) % (highest_node + 1)];
}

// A null root brings back the system's directory, and a negative ideal_cpu the processor really in
// use.
void RediscoverNumaTopologyForTesting(const char* root, int ideal_cpu) {
  TakeNumaLock();
  node_root = root != nullptr ? root : kSystemNodeRoot;
  forced_ideal_cpu = ideal_cpu;
  numa_enabled = false;
  highest_node = 0;
  for (CpuSet& set : node_mask) CpuSetClear(&set);
  next_node.store(0, std::memory_order_relaxed);
  numa_initialized.store(0, std::memory_order_relaxed);
  // The lock must be free before InitNumaTopology, which takes it again and would otherwise spin
  // forever.
  ReleaseNumaLock();
  InitNumaTopology();
}
