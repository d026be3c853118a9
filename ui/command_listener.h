// The command interface through which title bars, tab bars, command bars and menus report to their
// page, the event record they send, and the soft-key codes title bars put in it.
#pragma once
#include <cstdint>

class CWidget;

// kind 0: a selection or choice, 1: an item was added. first: the key selected before (soft-key code
// from title bars, page id from menus); second: the key selected now; value: 0 for tabs, a word for
// menu choices; userFlag: 1 when the user made the selection.
struct tagCommandEvent {
  uint16_t kind;
  int16_t first;
  int16_t second;
  intptr_t value;
  int32_t userFlag;
};

enum TSoftKeyCode { ESoftKey_Left = -2, ESoftKey_Right = -1 };

class ICommandListener {
 public:
  virtual int OnCommandEvent(CWidget* sender, const tagCommandEvent* event) = 0;
  // Pages answer with themselves; hosting pages pass it on to what they host.
  virtual void* OnCommandValue(intptr_t a, intptr_t b) { (void)a; (void)b; return this; }
  virtual int OnCommandSingle(intptr_t value) { (void)value; return 0xF000; }

 protected:
  ~ICommandListener() = default;
};
