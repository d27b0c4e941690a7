// A file written whole replaces its target only once complete: the target
// gets the new text and keeps its permissions, a write that fails (here the
// file-size limit, as a full disk would) is reported and leaves the old text
// and no new file behind, a symbolic link stays and the file it names is
// replaced, and a directory is refused as opening it would be.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/replaced_file.h"

namespace {

namespace fs = std::filesystem;

class ReplacedFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("replaced-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    target_ = (dir_ / "saved.txt").string();
    std::ofstream(target_) << "old text\n";
    chmod(target_.c_str(), 0640);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Read() const {
    std::ifstream in(target_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  int FilesInDir() const { return static_cast<int>(std::distance(fs::directory_iterator(dir_), {})); }

  fs::path dir_;
  std::string target_;
};

TEST_F(ReplacedFileTest, ACompleteFileTakesThePlaceOfTheOldOne) {
  ReplacedFile file;
  FILE* stream = BeginReplacement(&file, target_.c_str());
  ASSERT_NE(stream, nullptr);
  std::fputs("new text\n", stream);
  EXPECT_EQ(Read(), "old text\n") << "the target changed before the file was finished";
  testing::internal::CaptureStdout();
  EXPECT_TRUE(FinishReplacement(&file, "saved.txt"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Read(), "new text\n");
  EXPECT_EQ(FilesInDir(), 1);
  struct stat info {};
  ASSERT_EQ(stat(target_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// A symbolic link to the file stays a link: the file it names (through a
// relative link here) takes the new text.
TEST_F(ReplacedFileTest, ALinkStaysAndTheFileItNamesIsReplaced) {
  const fs::path link = dir_ / "link.txt";
  fs::create_symlink("saved.txt", link);
  ReplacedFile file;
  FILE* stream = BeginReplacement(&file, link.c_str());
  ASSERT_NE(stream, nullptr);
  std::fputs("new text\n", stream);
  EXPECT_TRUE(FinishReplacement(&file, "link.txt"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(), "new text\n");
  EXPECT_EQ(FilesInDir(), 2);
}

TEST_F(ReplacedFileTest, AFailedWriteKeepsTheOldFileAndRemovesTheNewOne) {
  // First: capturing flushes every stream, which would meet the limit early.
  testing::internal::CaptureStdout();
  ReplacedFile file;
  FILE* stream = BeginReplacement(&file, target_.c_str());
  ASSERT_NE(stream, nullptr);
  // Writes past 1000 bytes fail with EFBIG, as writes to a full disk fail.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 1000;
  auto previous = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string line(99, 'x');
  for (int i = 0; i < 100; i++) std::fprintf(stream, "%s\n", line.c_str());
  const bool whole = FinishReplacement(&file, "saved.txt");
  const std::string said = testing::internal::GetCapturedStdout();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(whole);
  EXPECT_EQ(said, "ERROR.  unable to write saved.txt: File too large\n");
  EXPECT_EQ(Read(), "old text\n");
  EXPECT_EQ(FilesInDir(), 1);
}

TEST_F(ReplacedFileTest, ADirectoryIsRefused) {
  ReplacedFile file;
  EXPECT_EQ(BeginReplacement(&file, dir_.string().c_str()), nullptr);
  EXPECT_EQ(FilesInDir(), 1);
}

}  // namespace
