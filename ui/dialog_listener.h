// How the shared dialogs report their answer to whoever opened them: the left key, the right key or
// the end of a timed message.
#pragma once

class CWidget;

enum TDialogResult { EDlg_Left = 0, EDlg_Right = 2, EDlg_TimedOut = 3 };

class IDialogListener {
 public:
  virtual void OnDialogResult(CWidget* dialog, int result) = 0;

 protected:
  ~IDialogListener() = default;
};
