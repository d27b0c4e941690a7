// Line input through a real pipe on standard input: lines split across reads,
// two lines in one read, carriage returns, over-long lines, the end of input
// and the polling form; command files and their unterminated last line; and
// the token splitter.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/input.h"
#include "records/globals.h"

namespace {

// Puts the read end of a pipe on descriptor 0 for one test and restores the
// real standard input afterwards. A watchdog closes the writer after a while,
// so a reader that waits for input that never comes fails instead of hanging.
class StdinPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    saved_stdin_ = dup(0);
    dup2(ends[0], 0);
    close(ends[0]);
    writer_ = ends[1];
    std::clearerr(stdin);
    SetInputSource(stdin);
    ForgetAllInput();
    xboard_mode = 0;
    batch_mode = 0;
    watchdog_ = std::thread([this] {
      for (int i = 0; i < 300 && !done_; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      CloseWriter();
    });
  }
  void TearDown() override {
    done_ = true;
    watchdog_.join();
    dup2(saved_stdin_, 0);
    close(saved_stdin_);
    std::clearerr(stdin);
    ForgetAllInput();
    xboard_mode = 0;
  }
  void Feed(const std::string& bytes) { ASSERT_EQ(write(writer_, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
  void FeedLater(const std::string& bytes, int milliseconds) {
    later_ = std::thread([this, bytes, milliseconds] {
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
      Feed(bytes);
    });
  }
  void JoinLater() {
    if (later_.joinable()) later_.join();
  }
  void CloseWriter() {
    int fd = writer_.exchange(-1);
    if (fd >= 0) close(fd);
  }
  // Makes a temporary file holding `text` the input stream, as "input" does.
  bool OpenCommandFile(const char* text) {
    FILE* file = std::tmpfile();
    if (file == nullptr) return false;
    std::fputs(text, file);
    std::fflush(file);
    std::rewind(file);
    SetInputSource(file);
    return true;
  }
  // One blocking read: the result and the line.
  std::pair<int, std::string> Next(int blocking = 1) {
    char line[kLineSize];
    std::memset(line, 'z', sizeof line);
    int result = NextInputLine(blocking, line);
    return {result, line};
  }

  std::atomic<int> writer_{-1};
  int saved_stdin_ = -1;
  std::atomic<bool> done_{false};
  std::thread watchdog_;
  std::thread later_;
};

TEST_F(StdinPipe, BlockingReadWaitsForTheRestOfASplitLine) {
  Feed("perft ");
  FeedLater("3\nnext\n", 30);
  EXPECT_EQ(Next(), std::make_pair(1, std::string("perft 3")));
  JoinLater();
  EXPECT_EQ(Next(), std::make_pair(1, std::string("next")));
}

TEST_F(StdinPipe, TwoLinesFromOneReadNeedNoSecondRead) {
  // The writer stays open: a second read would wait for the watchdog.
  Feed("first\nsecond\n");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Next(), std::make_pair(1, std::string("first")));
  EXPECT_EQ(Next(), std::make_pair(1, std::string("second")));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

TEST_F(StdinPipe, CarriageReturnsAndEmptyLines) {
  Feed("a\rb\nab\r\n\n\r\rx\n");
  EXPECT_EQ(Next(), std::make_pair(1, std::string("a b")));
  EXPECT_EQ(Next(), std::make_pair(1, std::string("ab ")));
  EXPECT_EQ(Next(), std::make_pair(1, std::string("")));
  // Only the first carriage return of a line becomes a blank.
  EXPECT_EQ(Next(), std::make_pair(1, std::string(" \rx")));
}

TEST_F(StdinPipe, OverLongLinesAreCutAndTheirRestDropped) {
  testing::internal::CaptureStdout();
  std::string long_line(900, 'x');
  Feed(long_line.substr(0, 300));
  FeedLater(long_line.substr(300) + "tail\nok\n" + std::string(520, 'y') + "\nlast\n", 20);
  auto first = Next();
  JoinLater();
  auto second = Next();
  auto third = Next();
  auto fourth = Next();
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(first, std::make_pair(1, std::string(511, 'x')));
  EXPECT_EQ(second, std::make_pair(1, std::string("ok")));
  EXPECT_EQ(third, std::make_pair(1, std::string(511, 'y')));
  EXPECT_EQ(fourth, std::make_pair(1, std::string("last")));
  EXPECT_EQ(printed, std::string() +
                         "ERROR.  input line longer than 511 characters, cut.\n"
                         "ERROR.  input line longer than 511 characters, cut.\n");
}

TEST_F(StdinPipe, EndOfInputAfterTheLastLineAndAnUnterminatedTail) {
  Feed("one\ntwo");
  CloseWriter();
  EXPECT_EQ(Next(), std::make_pair(1, std::string("one")));
  EXPECT_EQ(Next(), std::make_pair(1, std::string("two")));
  EXPECT_EQ(Next().first, -1);
  EXPECT_EQ(Next().first, -1);
}

TEST_F(StdinPipe, PollingFormNeverWaitsAndReportsTheEnd) {
  xboard_mode = 1;
  EXPECT_EQ(InputWaiting(), 0);
  EXPECT_EQ(Next(0).first, 0);
  Feed("go");
  EXPECT_NE(InputWaiting(), 0);
  EXPECT_EQ(Next(0), std::make_pair(0, std::string("")));
  Feed("\nping 1\n");
  EXPECT_EQ(Next(0), std::make_pair(1, std::string("go")));
  // The second line is buffered already: waiting, and no read needed.
  EXPECT_EQ(InputWaiting(), 1);
  EXPECT_EQ(Next(0), std::make_pair(1, std::string("ping 1")));
  EXPECT_EQ(Next(0).first, 0);
  // A hung-up pipe counts as input waiting, and the poll reports the end, so
  // a search can stop for a GUI that has gone.
  CloseWriter();
  EXPECT_NE(InputWaiting(), 0);
  EXPECT_EQ(Next(0).first, -1);
  EXPECT_EQ(Next(0).first, -1);
  EXPECT_EQ(Next(1).first, -1);
}

TEST_F(StdinPipe, ConsoleModeOverAPipeAndBatchModeNeverReportInput) {
  Feed("line\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Console mode with standard input redirected: searches are not interrupted.
  if (!isatty(0)) { EXPECT_EQ(InputWaiting(), 0); }
  xboard_mode = 1;
  batch_mode = 1;
  EXPECT_EQ(InputWaiting(), 0);
  batch_mode = 0;
  EXPECT_NE(InputWaiting(), 0);
}

TEST_F(StdinPipe, CommandFileEndsIntoStandardInputWithoutGluingItsTail) {
  ASSERT_TRUE(OpenCommandFile("from file\nunterminated"));
  Feed("from stdin\n");
  EXPECT_EQ(Next(), std::make_pair(1, std::string("from file")));
  EXPECT_EQ(Next(), std::make_pair(1, std::string("unterminated")));
  EXPECT_EQ(input_source, stdin);
  EXPECT_EQ(Next(), std::make_pair(1, std::string("from stdin")));
}

// A command file's own end is no end of input: the blocking read says the
// file is over and standard input follows.
TEST_F(StdinPipe, CommandFileThatEndsOnANewlineHandsBackToStandardInput) {
  ASSERT_TRUE(OpenCommandFile("only\n"));
  Feed("typed\n");
  EXPECT_EQ(Next(), std::make_pair(1, std::string("only")));
  EXPECT_EQ(Next(), std::make_pair(0, std::string("")));
  EXPECT_EQ(input_source, stdin);
  EXPECT_EQ(Next(), std::make_pair(1, std::string("typed")));
}

// Lines read ahead from standard input before a command file opens wait for
// the file's end; closing the file early drops only the file's own text.
TEST_F(StdinPipe, TypedLinesReadAheadRunAfterTheCommandFileAndSurviveItsClose) {
  Feed("input cmds\nafter one\nafter two\n");
  EXPECT_EQ(Next(), std::make_pair(1, std::string("input cmds")));
  ASSERT_TRUE(OpenCommandFile("file one\nfile two\nfile three\n"));
  EXPECT_EQ(Next(), std::make_pair(1, std::string("file one")));
  // As "exit" or a second "input" leaves the file.
  std::fclose(input_source);
  SetInputSource(nullptr);
  ClearInputBuffer();
  EXPECT_EQ(Next(), std::make_pair(1, std::string("after one")));
  EXPECT_EQ(Next(), std::make_pair(1, std::string("after two")));
}

std::vector<std::string> Tokens(int count, char (*tokens)[kTokenSize]) {
  return std::vector<std::string>(tokens, tokens + count);
}

TEST(SplitTokens, CutsAtRunsOfDelimitersAndEmptiesTheRest) {
  struct Case {
    std::string text;
    const char* delimiters;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"   perft    3  ", " \t;", {"perft", "3"}},
      {"", " \t;", {}},
      {" ;\t; ", " \t;", {}},
      {"hash=64M", " \t;=/", {"hash", "64M"}},
      {"a/b;c\td=e", " \t;=/", {"a", "b", "c", "d", "e"}},
      {"8/8/8/8/8/8/8/8 w - -", " \t;=", {"8/8/8/8/8/8/8/8", "w", "-", "-"}},
      {std::string(130, 'k') + " x", " ", {std::string(127, 'k'), "x"}},
      // Only the first 511 characters of a line are read.
      {std::string(500, 'q') + " kept " + std::string(20, 'r') + " lost", " ", {std::string(127, 'q'), "kept", std::string(5, 'r')}},
  };
  static char tokens[kTokenSlots][kTokenSize];
  for (const Case& c : cases) {
    for (auto& token : tokens) std::strcpy(token, "junk");
    std::string before = c.text;
    int count = SplitTokens(c.text.c_str(), tokens, c.delimiters);
    EXPECT_EQ(Tokens(count, tokens), c.tokens) << c.text;
    for (int i = count; i < kMaxTokens; i++) EXPECT_STREQ(tokens[i], "") << c.text << " slot " << i;
    EXPECT_STREQ(tokens[kTokenSlots - 1], "junk");
    EXPECT_EQ(c.text, before);
  }
}

TEST(SplitTokens, StopsAfterTheLastTokenSlot) {
  std::string text;
  for (int i = 0; i < 300; i++) text += "t ";
  static char tokens[kTokenSlots][kTokenSize];
  std::strcpy(tokens[kTokenSlots - 1], "untouched");
  EXPECT_EQ(SplitTokens(text.c_str(), tokens, " "), 255);
  EXPECT_STREQ(tokens[254], "t");
  EXPECT_STREQ(tokens[kTokenSlots - 1], "untouched");
}

}  // namespace
