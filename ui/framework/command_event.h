// The command record that title bars, command bars, tab bars and menus send to their page, and the
// interface through which pages receive it.
#pragma once
#include <cstdint>

class CWidget;

struct tagCommandEvent {
  uint16_t kind;    // 0 selection or choice, 1 an item was added
  int16_t first;    // previous key (title bars: the soft-key code; menu choices: a page id)
  int16_t second;   // new key (menu choices: a tab index)
  intptr_t value;   // 0 for tab selections; a pointer-sized word for menu choices
  int32_t userFlag; // 1 for a selection the user made
};

class ICommandListener {
 public:
  virtual int OnCommandEvent(CWidget* sender, const tagCommandEvent& event) = 0;
  virtual intptr_t OnCommandValue(intptr_t a, intptr_t b) { (void)a; (void)b; return 0; }
  virtual int OnCommandWord(intptr_t value) { (void)value; return 0xF000; }

 protected:
  ~ICommandListener() = default;
};
