// Shared pieces of the picture library's tests: a fresh machine per test, the
// interlaced layout worked out independently, guarded picture buffers and
// catching a program's end.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "platform/pc.h"
#include "tests/unit/program_exit.h"

namespace picture_tests {

inline int row_offset(int y) { return (y / 2) * 80 + (y % 2) * 8192; }

inline uint8_t& screen_byte(int y, int column) {
  return pc::screen_memory()[row_offset(y) + column];
}

inline void fill_with_noise(uint8_t* bytes, int count, unsigned seed) {
  std::mt19937 noise(seed);
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(noise());
}

inline void fill_screen_with_noise(unsigned seed) {
  fill_with_noise(pc::screen_memory(), pc::kScreenMemoryBytes, seed);
}

inline std::vector<uint8_t> screen_copy() {
  return std::vector<uint8_t>(pc::screen_memory(), pc::screen_memory() + pc::kScreenMemoryBytes);
}

// What the console printed since the transcript had `from` characters.
inline std::string printed_since(size_t from) { return pc::testing::transcript().substr(from); }

using test_support::exit_code_of;

// A picture buffer block with canary bytes on both sides.
class GuardedPicture {
 public:
  static constexpr int kGuard = 4096;
  static constexpr uint8_t kCanary = 0xA5;

  GuardedPicture() : bytes_(picture::kPictureBufferBytes + 2 * kGuard, kCanary) {}
  uint8_t* data() { return bytes_.data() + kGuard; }
  uint8_t& at(int y, int column) { return data()[row_offset(y) + column]; }
  void fill(uint8_t value) { std::fill(data(), data() + picture::kPictureBufferBytes, value); }
  bool guards_intact() const {
    for (int i = 0; i < kGuard; ++i)
      if (bytes_[i] != kCanary || bytes_[bytes_.size() - 1 - i] != kCanary) return false;
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// Every test starts on a fresh headless machine with the tables built.
class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::reset();
    picture::init_screen_tables();
  }
  void TearDown() override { picture::free_all_shapes(); }
};

// A test that works with files in a scratch folder of its own.
class PictureFileTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    home_ = std::filesystem::current_path();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    folder_ = std::filesystem::temp_directory_path() /
              ("picture_test_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(folder_);
    PictureTest::TearDown();
  }
  void write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  std::vector<uint8_t> read_file(const std::string& name) {
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) return bytes;
    for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
    return bytes;
  }

 private:
  std::filesystem::path home_;
  std::filesystem::path folder_;
};

}  // namespace picture_tests
