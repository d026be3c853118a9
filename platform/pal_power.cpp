// Backlight and power-suspend settings: the values the settings page chooses are written into the
// device registry, and the change events that tell the system to reread them are signalled.
#include <string>

#include "host/registry.h"
#include "platform/pal.h"

namespace {

// Settings reach the registry only where the system already has the matching key, and suspend and
// brightness each go to the first of two value names found there. PalSetBacklight derives the
// suspend time from the backlight time and hands it to PalSetSuspendTimeout. Registry writes come
// before the event that announces them, so a listener that rereads on the event finds the new
// values.
const char kBacklightKey[] = "HKEY_CURRENT_USER\\ControlPanel\\Backlight";
const char kTimeoutsKey[] = "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Power\\Timeouts";
const char kBacklightEvent[] = "BackLightChangeEvent";
const char kReloadTimeoutsEvent[] = "PowerManager/ReloadActivityTimeouts";

}  // namespace

void PalSetSuspendTimeout(int seconds) {
  if (!host::RegistryKeyExists(kTimeoutsKey)) return;
  uint32_t value = static_cast<uint32_t>(seconds);
  if (host::RegistryValueExists(kTimeoutsKey, "BattResumingSuspendTimeout")) {
    host::RegistrySetDword(kTimeoutsKey, "BattResumingSuspendTimeout", value);
  } else if (host::RegistryValueExists(kTimeoutsKey, "BattSuspendTimeout")) {
    host::RegistrySetDword(kTimeoutsKey, "BattSuspendTimeout", value);
  }
  // Signalled even when neither value name exists; only a missing key skips it.
  host::SignalNamedEvent(kReloadTimeoutsEvent);
}

void PalSetBacklight(int timeoutSeconds, int brightness) {
  int t = timeoutSeconds;
  if (host::RegistryKeyExists(kBacklightKey)) {
    // For t of zero or more, suspend never comes before the backlight timeout: 90 gives 150, 30
    // gives 60, and 0 gives 3600, the same value BatteryTimeout gets below.
    PalSetSuspendTimeout(t >= 60 ? t + 60 : (t > 0 ? 60 : 3600));
    host::RegistrySetDword(kBacklightKey, "BacklightOnTap", 1);
    host::RegistrySetDword(kBacklightKey, "BatteryTimeout", static_cast<uint32_t>(t == 0 ? 3600 : t));
    host::RegistrySetDword(kBacklightKey, "BatteryTimeoutUnchecked", 0);
    host::SignalNamedEvent(kBacklightEvent);
  }
  if (!host::RegistryKeyExists(kBacklightKey)) return;
  if (host::RegistryValueExists(kBacklightKey, "BatteryBacklightValue")) {
    // The two value names use different scales: brightness 1 is stored here as 30 and 5 as 222,
    // while Brightness below takes the number unchanged.
    host::RegistrySetDword(kBacklightKey, "BatteryBacklightValue", static_cast<uint32_t>(brightness * 48 - 18));
  } else if (host::RegistryValueExists(kBacklightKey, "Brightness")) {
    host::RegistrySetDword(kBacklightKey, "Brightness", static_cast<uint32_t>(brightness));
  }
  host::SignalNamedEvent(kBacklightEvent);
}
