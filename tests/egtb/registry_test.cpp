// Registration from directory lists: the first directory that holds a chunk
// wins it, chunks stop at the first missing one, the man count follows the
// highest class found, and no list forgets everything.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "blackbox/blackbox_support.h"
#include "egtb/class_table.h"
#include "egtb/registry.h"
#include "egtb/table_files.h"
#include "egtb_test_support.h"

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTablebaseFiles();
    std::filesystem::create_directory(dir_.File("a"));
    std::filesystem::create_directory(dir_.File("b"));
  }
  void TearDown() override {
    TbInit(nullptr);
    ResetTablebaseFiles();
  }

  // A sparse file of the length a class's table side must have.
  void PutTable(const char* sub, const char* class_name, int side) {
    const int c = ClassNumberOf(class_name);
    const std::string path = dir_.File(sub) + "/" + class_name + (side == 0 ? ".nbw" : ".nbb");
    WriteBinaryFile(path, {});
    std::filesystem::resize_file(path, TbClassTable[c].entry_count[side]);
  }
  std::string List(const char* items) const {
    std::string list;
    for (const char* p = items; *p != 0; ++p) list += *p == 'a' || *p == 'b' ? dir_.File(std::string(1, *p)) : std::string(1, *p);
    return list;
  }
  const char* PathOf(const char* class_name, int side, int chunk) {
    return tb_class_files[ClassNumberOf(class_name)].side[side].file_path[chunk].load();
  }

  BlackBoxDir dir_;
};

TEST_F(RegistryTest, TheManCountFollowsTheHighestClassFound) {
  PutTable("a", "kpk", 0);
  EXPECT_EQ(TbInit(List("a").c_str()), 3);
  PutTable("b", "kbnk", 1);
  EXPECT_EQ(TbInit(List("a;b").c_str()), 4);
  EXPECT_EQ(TbAvailable(ClassNumberOf("kbnk"), 1), 1);
  EXPECT_EQ(TbAvailable(ClassNumberOf("kbnk"), 0), 0);
  PutTable("b", "kqqkq", 0);
  EXPECT_EQ(TbInit(List("b,a").c_str()), 5);
  EXPECT_EQ(TbInit(nullptr), 0);
  EXPECT_EQ(TbAvailable(ClassNumberOf("kpk"), 0), 0);
  EXPECT_EQ(PathOf("kpk", 0, 0), nullptr);
}

TEST_F(RegistryTest, TheFirstDirectoryWinsAndEmptyItemsAreSearchedToo) {
  PutTable("a", "kqk", 0);
  PutTable("b", "kqk", 0);
  PutTable("b", "kqk", 1);
  EXPECT_EQ(TbInit(List(";b;a").c_str()), 3);
  EXPECT_EQ(std::string(PathOf("kqk", 0, 0)), dir_.File("b") + "/kqk.nbw");
  EXPECT_EQ(std::string(PathOf("kqk", 1, 0)), dir_.File("b") + "/kqk.nbb");
  EXPECT_EQ(TbInit(List("a;b").c_str()), 3);
  EXPECT_EQ(std::string(PathOf("kqk", 0, 0)), dir_.File("a") + "/kqk.nbw");
  EXPECT_EQ(std::string(PathOf("kqk", 1, 0)), dir_.File("b") + "/kqk.nbb");
}

TEST_F(RegistryTest, SplitChunksStopAtTheFirstMissingOne) {
  // kqbnkq has three chunk files per side; split chunks are not measured.
  const char* name = "kqbnkq";
  ASSERT_EQ(TbChunkCount(ClassNumberOf(name), 0), 3);
  WriteBinaryFile(dir_.File("a") + "/kqbnkq.0.nbw", {});
  WriteBinaryFile(dir_.File("a") + "/kqbnkq.2.nbw", {});
  EXPECT_EQ(TbInit(List("a").c_str()), 6);
  EXPECT_NE(PathOf(name, 0, 0), nullptr);
  EXPECT_EQ(PathOf(name, 0, 2), nullptr);
  // Chunks 1 and 2 from a later directory complete the side.
  std::filesystem::remove(dir_.File("a") + "/kqbnkq.2.nbw");
  WriteBinaryFile(dir_.File("b") + "/kqbnkq.1.nbw", {});
  WriteBinaryFile(dir_.File("b") + "/kqbnkq.2.nbw", {});
  EXPECT_EQ(TbInit(List("a;b").c_str()), 6);
  EXPECT_EQ(std::string(PathOf(name, 0, 0)), dir_.File("a") + "/kqbnkq.0.nbw");
  EXPECT_EQ(std::string(PathOf(name, 0, 1)), dir_.File("b") + "/kqbnkq.1.nbw");
  EXPECT_EQ(std::string(PathOf(name, 0, 2)), dir_.File("b") + "/kqbnkq.2.nbw");
}

}  // namespace
