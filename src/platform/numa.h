// The machine's NUMA node layout, found once per process from the system's
// node directory, zero-filled memory first touched on a chosen node, and the
// start of a thread on the next node in round-robin order. Without several
// nodes (or with a node that lists no processor) nothing is placed and
// memory and threads come plainly from the system. Messages go straight to
// standard output, through the writer the program installs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/threads.h"

constexpr int kMaxNumaNodes = 256;

// The routine the layout's messages go through: it writes a text straight to
// standard output, as the program's own console lines go. Installed once at
// start-up, before anything allocates; until then the C library writes them.
using NumaReportWriter = void (*)(const char* text);
void SetNumaReportWriter(NumaReportWriter writer);

// Discovers the layout on the first call (later calls return at once) and
// prints what it found. Safe to call from several threads at once.
void InitNumaTopology();

// `size` bytes of zero-filled memory; with placement on, allocated and
// touched while the calling thread is bound to node `node` modulo the node
// count, whose processors then hold its first touch. Never returns failure:
// a refused allocation ends the process with the system's error code.
void* AllocateOnNode(size_t size, int node);

// Starts entry(argument) on the next node of the round robin (the first
// thread started goes to node 1, the main thread keeps node 0), bound to that
// node's processors, and leaves the calling thread on node 0. Without
// placement the thread starts unbound. False when no thread could be started.
bool LaunchThreadOnNode(ThreadEntry entry, int argument, ThreadHandle* handle);

// The layout found: whether placement is on, the node count, a node's processors.
bool NumaEnabled();
int NumaNodeCount();
const CpuSet& NumaNodeProcessors(int node);

// Tests: forgets the layout and discovers it again from a tree shaped like
// /sys/devices/system/node under `root` (null: the real one), taking
// `ideal_cpu` as the calling thread's processor (-1: ask the system). Only
// while no thread started through LaunchThreadOnNode depends on the layout.
void RediscoverNumaTopologyForTesting(const char* root, int ideal_cpu);
