// The phone's notification LEDs, of which the last is the vibrator. Linux has none: this stand-in keeps
// each LED's on/off state (and how often the vibrator was switched) so a run can be checked afterwards.
#pragma once

namespace host {

constexpr int kNotifyLedCount = 2;  // LED 0: the notification light, LED 1: the vibrator

// Number of LEDs; false when the query fails (never here).
bool NotifyLedCount(int* count);
// Switches one LED; false for an LED that does not exist.
bool NotifyLedSet(int led, bool on);
bool NotifyLedIsOn(int led);
// Times an LED was switched on since start (or since ResetNotifyLeds).
int NotifyLedOnCount(int led);
void ResetNotifyLeds();

}  // namespace host
