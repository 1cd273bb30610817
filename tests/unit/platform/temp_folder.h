// A fresh temporary folder for one test, with HOME and APPDATA pointing at it; removed with
// everything in it, and the variables restored, when the test ends.
#pragma once
#include <ftw.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

namespace zel::testing {

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zel-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern + "/";
    save("HOME", home_);
    save("APPDATA", appdata_);
    setenv("HOME", root_.c_str(), 1);
    setenv("APPDATA", root_.c_str(), 1);
  }

  void TearDown() override {
    restore("HOME", home_);
    restore("APPDATA", appdata_);
    nftw(root_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
  }

  // The absolute path of name inside the folder.
  std::string at(const std::string& name) const { return root_ + name; }

  void put(const std::string& name, const std::string& bytes) const {
    std::FILE* file = std::fopen(at(name).c_str(), "wb");
    ASSERT_NE(file, nullptr) << name;
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
  }

  // The file's bytes; empty when it cannot be opened.
  std::string get(const std::string& name) const {
    std::string bytes;
    std::FILE* file = std::fopen(at(name).c_str(), "rb");
    if (file == nullptr) return bytes;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
    std::fclose(file);
    return bytes;
  }

  std::string root_;

 private:
  static int remove_entry(const char* path, const struct stat*, int, FTW*) {
    return std::remove(path);
  }
  static void save(const char* name, std::optional<std::string>& slot) {
    const char* value = std::getenv(name);
    if (value != nullptr) slot = value;
  }
  static void restore(const char* name, const std::optional<std::string>& slot) {
    if (slot) {
      setenv(name, slot->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  std::optional<std::string> home_;
  std::optional<std::string> appdata_;
};

}  // namespace zel::testing
