// Book files for tests: a private book directory set as bookpath for the
// test's length, and crafted book files built byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/text_forms.h"
#include "book/book_file.h"
#include "records/globals.h"
#include "test_support.h"

inline std::string Le32(int32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; i++) bytes[i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
  return bytes;
}

inline std::string RecordBytes(const BookRecord& record) {
  unsigned char bytes[kBookRecordBytes];
  EncodeBookRecord(record, bytes);
  return std::string(reinterpret_cast<char*>(bytes), kBookRecordBytes);
}

// A book with the given clusters (index entry -> records, written in entry
// order), -1 in every other entry, and a version word.
inline std::string CraftBook(const std::map<int, std::vector<BookRecord>>& clusters,
                             int32_t version_word = kBookVersionWord) {
  std::vector<int32_t> index(kBookIndexEntries, -1);
  std::string body;
  for (const auto& [entry, records] : clusters) {
    index[entry] = kBookIndexBytes + static_cast<int32_t>(body.size());
    body += Le32(static_cast<int32_t>(records.size()));
    for (const BookRecord& record : records) body += RecordBytes(record);
  }
  std::string file;
  for (int32_t offset : index) file += Le32(offset);
  return file + body + Le32(version_word);
}

// A key in index entry `entry` with `low` bits below.
inline uint64_t KeyIn(int entry, uint64_t low) { return (static_cast<uint64_t>(entry) << kBookIndexShift) | low; }

class BookDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTestEnvironment();
    CloseBookFiles();
    dir_ = std::filesystem::temp_directory_path() /
           ("tolvar-book-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(std::random_device{}()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::strcpy(saved_path_, bookpath);
    CopyBounded(bookpath, kPathSize, dir_.c_str());
  }
  void TearDown() override {
    CloseBookFiles();
    std::strcpy(bookpath, saved_path_);
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Opens the books as start-up does and returns what was printed.
  std::string OpenAsStartup() {
    testing::internal::CaptureStdout();
    OpenBookFiles();
    CheckBookVersion();
    return testing::internal::GetCapturedStdout();
  }

  std::filesystem::path dir_;
  char saved_path_[kPathSize];
};
