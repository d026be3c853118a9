// Storage of the connection emulation's keys and values (destinations, cellular connections and
// the RAS phone book) in the host registry file, with typed values and listable subkeys.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {
namespace connection_store {

enum class Root { LocalMachine, CurrentUser };

constexpr uint32_t kTypeString = 1;  // UTF-16 text with its terminating zero
constexpr uint32_t kTypeBinary = 3;
constexpr uint32_t kTypeDword = 4;   // 4 bytes, little-endian

bool CreateKey(Root root, const std::u16string& key);
bool KeyExists(Root root, const std::u16string& key);
// Creates the key when missing.
bool WriteValue(Root root, const std::u16string& key, const std::u16string& name, uint32_t type,
                const std::vector<uint8_t>& data);
bool ReadValue(Root root, const std::u16string& key, const std::u16string& name, uint32_t* type,
               std::vector<uint8_t>* data);
// Names of the direct subkeys made through this store, in case-insensitive order.
std::vector<std::u16string> SubKeys(Root root, const std::u16string& key);

// Typed helpers.
bool WriteString(Root root, const std::u16string& key, const std::u16string& name,
                 const std::u16string& value);
bool WriteDword(Root root, const std::u16string& key, const std::u16string& name, uint32_t value);
bool ReadString(Root root, const std::u16string& key, const std::u16string& name,
                std::u16string* value);
bool ReadDword(Root root, const std::u16string& key, const std::u16string& name, uint32_t* value);

}  // namespace connection_store
}  // namespace host
