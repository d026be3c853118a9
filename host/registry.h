// The host registry: a small key/value file ("registry.txt") in the device root holding the settings
// the program reads and writes through the system registry (backlight, power, connection), plus
// counters of the named system events the program signals.
#pragma once
#include <cstdint>
#include <string>

namespace host {

// Keys are full paths such as "HKEY_CURRENT_USER\ControlPanel\Backlight"; keys and value names
// compare without regard to ASCII case. A missing file starts from the device's default settings.
bool RegistryKeyExists(const std::string& key);
bool RegistryCreateKey(const std::string& key);
bool RegistryValueExists(const std::string& key, const std::string& name);
bool RegistryGetDword(const std::string& key, const std::string& name, uint32_t* value);
bool RegistryGetString(const std::string& key, const std::string& name, std::string* value);  // UTF-8
// Setting a value creates its key. False when the file cannot be written.
bool RegistrySetDword(const std::string& key, const std::string& name, uint32_t value);
bool RegistrySetString(const std::string& key, const std::string& name, const std::string& value);
bool RegistryDeleteValue(const std::string& key, const std::string& name);

// Named system events ("BackLightChangeEvent", ...): signalling only counts, per process.
void SignalNamedEvent(const std::string& name);
uint32_t NamedEventCount(const std::string& name);
void ResetNamedEvents();

}  // namespace host
