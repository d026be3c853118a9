// A fresh device root in a temporary folder for each test, with helpers to reach real paths.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Gives each test its own folder and points the platform layer at it through an environment
// variable, so device paths resolve below root_. The root sits one level under base_, leaving room
// beside it for files that must stay out of reach.
class DeviceRootTest : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/lectoria-pal-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    root_ = base_ + "/root";
    std::filesystem::create_directories(root_);
    setenv("LECTORIA_DEVICE_ROOT", root_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("LECTORIA_DEVICE_ROOT");
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
  std::string Real(const std::string& rel) const { return root_ + "/" + rel; }
  void Put(const std::string& rel, const std::string& bytes) const {
    std::filesystem::path p(Real(rel));
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& rel) const {
    std::ifstream in(Real(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& rel) const {
    struct stat st;
    // lstat looks at a link itself, so a dangling link still exists.
    return lstat(Real(rel).c_str(), &st) == 0;
  }
  std::string base_, root_;
};
