// NUMA discovery on made-up node directories: the SMP case, the node
// listing, a node without processors, the 256-node cap, moving the main
// thread's node to 0, processor numbers beyond 64, and (with real threads)
// the round-robin placement of started threads and node-placed memory.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/numa.h"
#include "platform/threads.h"

namespace {

namespace fs = std::filesystem;

// A throw-away tree shaped like /sys/devices/system/node.
class FakeNodeTree {
 public:
  // The name joins a random number with the object's address, so two trees alive at once in one
  // process never share a directory.
  FakeNodeTree() {
    root_ = fs::temp_directory_path() / ("tolvar-numa-" + std::to_string(std::rand()) + "-" +
                                         std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(root_);
  }
  // Removes the whole tree, so discovery has to read it while the object is still in scope.
  ~FakeNodeTree() { fs::remove_all(root_); }
  // An empty cpulist writes a file holding just a newline, while a null one leaves the node
  // directory without the file. These are two different ways for a node to have no processors.
  void AddNode(int node, const char* cpulist) {
    const fs::path dir = root_ / ("node" + std::to_string(node));
    fs::create_directories(dir);
    if (cpulist != nullptr) std::ofstream(dir / "cpulist") << cpulist << "\n";
  }
  std::string Path() const { return root_.string(); }

 private:
  fs::path root_;
};

// Discovery output for a tree, with the calling thread on `ideal_cpu`.
std::string Discover(const std::string& root, int ideal_cpu) {
  // GoogleTest allows one stdout capture at a time, so a caller must end its own capture before
  // calling this.
  testing::internal::CaptureStdout();
  RediscoverNumaTopologyForTesting(root.c_str(), ideal_cpu);
  return testing::internal::GetCapturedStdout();
}

// Puts back the process-wide topology and the calling thread's affinity after each test, since a
// made-up layout would otherwise carry over into later tests.
class NumaLayout : public testing::Test {
 protected:
  void SetUp() override { GetThreadAffinity(&saved_affinity_); }
  // The affinity is restored last, so that nothing the rediscovery does to the calling thread
  // outlives the test. The capture just keeps the discovery text out of the test log.
  void TearDown() override {
    testing::internal::CaptureStdout();
    RediscoverNumaTopologyForTesting(nullptr, -1);
    testing::internal::GetCapturedStdout();
    SetThreadAffinity(saved_affinity_);
  }
  CpuSet saved_affinity_;
};

TEST_F(NumaLayout, OneNodeOrNoneIsSmp) {
  FakeNodeTree tree;
  tree.AddNode(0, "0-7");
  const char* smp = "\nInitializing multiple threads.\nSystem is SMP, not NUMA.\n";
  EXPECT_EQ(Discover(tree.Path(), 0), smp);
  EXPECT_FALSE(NumaEnabled());
  EXPECT_EQ(NumaNodeCount(), 1);
  EXPECT_EQ(Discover(tree.Path() + "/missing", 0), smp);
  EXPECT_FALSE(NumaEnabled());
  // A second call discovers nothing and prints nothing.
  testing::internal::CaptureStdout();
  InitNumaTopology();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(NumaLayout, NodesAreListedWithTheirProcessors) {
  FakeNodeTree tree;
  tree.AddNode(0, "0-1,4");
  tree.AddNode(1, "2-3,5-6");
  // Processor 1 is already on node 0, so no exchange line may follow the ideal CPU line; the exact
  // comparison would catch one.
  EXPECT_EQ(Discover(tree.Path(), 1),
            "\nInitializing multiple threads.\n"
            "System is NUMA. 2 nodes reported by the system\n"
            "Node 0 CPUs: 0 1 4 \n"
            "Node 1 CPUs: 2 3 5 6 \n"
            "Current ideal CPU is 1\n");
  EXPECT_TRUE(NumaEnabled());
  EXPECT_EQ(NumaNodeCount(), 2);
  EXPECT_TRUE(CpuSetHas(NumaNodeProcessors(1), 6));
  // Processor 4 lies between node 1's two ranges but belongs to node 0, so a parser that merged
  // "2-3,5-6" into 2-6 would fail here.
  EXPECT_FALSE(CpuSetHas(NumaNodeProcessors(1), 4));
}

TEST_F(NumaLayout, TheMainThreadsNodeBecomesNodeZero) {
  FakeNodeTree tree;
  tree.AddNode(0, "0-1");
  tree.AddNode(1, "2-3");
  tree.AddNode(2, "4-5");
  // Processor 5 is on node 2, so nodes 0 and 2 trade places: node 0 now holds 4-5 and node 2 holds
  // 0-1.
  const std::string output = Discover(tree.Path(), 5);
  EXPECT_NE(output.find("Current ideal CPU is 5\nExchanging nodes 0 and 2\n"), std::string::npos) << output;
  EXPECT_TRUE(CpuSetHas(NumaNodeProcessors(0), 4));
  EXPECT_TRUE(CpuSetHas(NumaNodeProcessors(2), 0));
  // An unknown processor leaves the nodes as they are.
  const std::string unknown = Discover(tree.Path(), 63);
  EXPECT_EQ(unknown.find("Exchanging"), std::string::npos);
  // Discovery starts again from the directories, so the earlier exchange is gone and processor 0
  // is back on node 0.
  EXPECT_TRUE(CpuSetHas(NumaNodeProcessors(0), 0));
}

TEST_F(NumaLayout, ANodeWithoutProcessorsTurnsPlacementOff) {
  FakeNodeTree tree;
  tree.AddNode(0, "0-3");
  tree.AddNode(1, "");
  tree.AddNode(2, nullptr);  // no cpulist file at all
  const std::string output = Discover(tree.Path(), 0);
  EXPECT_NE(output.find("System is NUMA. 3 nodes reported by the system\n"
                        "Node 0 CPUs: 0 1 2 3 \nNode 1 CPUs: \nNode 2 CPUs: \n"),
            std::string::npos)
      << output;
  // Three nodes are listed, yet one without processors is enough to make the layout count as a
  // single node.
  EXPECT_FALSE(NumaEnabled());
  EXPECT_EQ(NumaNodeCount(), 1);
}

TEST_F(NumaLayout, AtMost256NodesAndProcessorsBeyond64) {
  FakeNodeTree tree;
  tree.AddNode(0, "0");
  tree.AddNode(1, "64-65,130,1023");
  // Three directories give 256 reported nodes: the count follows the highest number up to the cap,
  // and numbers without a directory are listed with no processors.
  tree.AddNode(300, "7");
  const std::string output = Discover(tree.Path(), 130);
  EXPECT_NE(output.find("System is NUMA. 256 nodes reported by the system\n"), std::string::npos);
  EXPECT_NE(output.find("Node 255 CPUs: \n"), std::string::npos);
  EXPECT_EQ(output.find("Node 256"), std::string::npos);
  // The main thread's processor 130 lives on node 1, which becomes node 0.
  EXPECT_NE(output.find("Exchanging nodes 0 and 1\n"), std::string::npos) << output.substr(0, 400);
  EXPECT_TRUE(CpuSetHas(NumaNodeProcessors(0), 130));
  EXPECT_TRUE(CpuSetHas(NumaNodeProcessors(0), 1023));
  EXPECT_TRUE(CpuSetHas(NumaNodeProcessors(0), 65));
  // 66 is the first processor past the range 64-65, so this checks that the range ends where it
  // should.
  EXPECT_FALSE(CpuSetHas(NumaNodeProcessors(0), 66));
}

TEST_F(NumaLayout, MemoryComesZeroFilledWithTheCallerUnbound) {
  const int cpus = OnlineProcessorCount();
  if (cpus < 2) GTEST_SKIP() << "needs two processors";
  FakeNodeTree tree;
  tree.AddNode(0, "0");
  tree.AddNode(1, "1");
  Discover(tree.Path(), 0);
  CpuSet before;
  ASSERT_TRUE(GetThreadAffinity(&before));
  // Node 3 is outside the two-node layout; the request must still return a zeroed block.
  for (int node : {0, 1, 3}) {
    auto* block = static_cast<unsigned char*>(AllocateOnNode(1 << 20, node));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[(1 << 20) - 1], 0);
    CpuSet after;
    ASSERT_TRUE(GetThreadAffinity(&after));
    // The baseline was taken after discovery, so a difference here means the allocation itself
    // left the caller bound elsewhere.
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0) << node;
  }
}

std::atomic<int> seen_processor_set[8];

// Runs on the started thread, so the affinity read is that thread's own. Processors 0 to 3 become
// bits 0 to 3: a thread bound to 2 and 3 stores 4 + 8 = 12.
int RecordAffinity(int slot) {
  CpuSet set;
  GetThreadAffinity(&set);
  int bits = 0;
  for (int cpu = 0; cpu < 4; ++cpu) bits |= CpuSetHas(set, cpu) ? 1 << cpu : 0;
  seen_processor_set[slot].store(bits);
  return 0;
}

using ThreadsNumaLayout = NumaLayout;

TEST_F(ThreadsNumaLayout, StartRoundRobinOnTheirNodesProcessors) {
  if (OnlineProcessorCount() < 4) GTEST_SKIP() << "needs four processors";
  FakeNodeTree tree;
  tree.AddNode(0, "0-1");
  tree.AddNode(1, "2-3");
  Discover(tree.Path(), 0);
  std::string lines;
  for (int slot = 0; slot < 3; ++slot) {
    ThreadHandle handle;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(LaunchThreadOnNode(RecordAffinity, slot, &handle));
    // The capture ends before the join, so the launch line must already be printed when
    // LaunchThreadOnNode returns.
    lines += testing::internal::GetCapturedStdout();
    JoinThread(handle);
  }
  // The rotation begins at node 1, because the main thread already occupies node 0, and then
  // wraps: 1, 0, 1. Mask 3 is processors 0 and 1.
  EXPECT_EQ(lines,
            "Starting thread on node 1 CPU mask 12\n"
            "Starting thread on node 0 CPU mask 3\n"
            "Starting thread on node 1 CPU mask 12\n");
  EXPECT_EQ(seen_processor_set[0].load(), 12);
  EXPECT_EQ(seen_processor_set[1].load(), 3);
  EXPECT_EQ(seen_processor_set[2].load(), 12);
  // The caller stays on node 0's processors.
  CpuSet now;
  ASSERT_TRUE(GetThreadAffinity(&now));
  EXPECT_TRUE(CpuSetHas(now, 0));
  EXPECT_TRUE(CpuSetHas(now, 1));
  EXPECT_FALSE(CpuSetHas(now, 2));
}

TEST(ThreadsNuma, WithoutPlacementThreadsStartUnboundAndSilently) {
  testing::internal::CaptureStdout();
  RediscoverNumaTopologyForTesting(nullptr, -1);
  testing::internal::GetCapturedStdout();
  if (NumaEnabled()) GTEST_SKIP() << "this machine has several nodes";
  // RecordAffinity stores a value from 0 to 15, so -1 can remain only if the thread never ran.
  seen_processor_set[4].store(-1);
  ThreadHandle handle;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(LaunchThreadOnNode(RecordAffinity, 4, &handle));
  // Joining before the capture ends means output from the thread itself would also be caught, and
  // its slot is written before it is read.
  JoinThread(handle);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_NE(seen_processor_set[4].load(), -1);
}

}  // namespace
