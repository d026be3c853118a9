// A fresh, empty device root for one test: made under the system's temporary folder, installed as
// the host's device root, removed with everything in it when the test ends.
#pragma once
#include <string>

namespace testsupport {

class TempDeviceRoot {
 public:
  TempDeviceRoot();
  ~TempDeviceRoot();
  TempDeviceRoot(const TempDeviceRoot&) = delete;
  TempDeviceRoot& operator=(const TempDeviceRoot&) = delete;

  const std::string& path() const { return path_; }
  // Linux path of a relative path inside the root ("Control/More.png").
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }
  // Creates a file (and its folders) with the given bytes.
  void WriteFile(const std::string& relative, const std::string& bytes) const;

 private:
  std::string path_;
};

// Removes a file or a whole folder tree.
void RemoveTree(const std::string& path);

}  // namespace testsupport
