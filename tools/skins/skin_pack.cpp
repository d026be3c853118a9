// The skin packer: writes a skin folder as a skin package, the format the program's skin installer
// reads.
// Usage: lectoria-skin-pack <skin folder> <package file>
#include <cstdio>

#include "skin_package.h"

int main(int argc, char** argv) {
  // An option such as --help is never taken for a folder name.
  if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
    std::fprintf(stderr, "usage: %s <skin folder> <package file>\n", argv[0]);
    return 2;
  }
  std::string error = PackSkinFolder(argv[1], argv[2]);
  if (!error.empty()) {
    std::fprintf(stderr, "skin packer: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
