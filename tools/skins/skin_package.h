// Writing a skin folder as a skin package: the 516-byte header with the total size and its CRC-32,
// then one 84-byte entry header per folder and file, each followed by its data.
#pragma once
#include <filesystem>
#include <string>

// Returns an empty string on success, else what went wrong.
std::string PackSkinFolder(const std::filesystem::path& folder, const std::filesystem::path& package);
