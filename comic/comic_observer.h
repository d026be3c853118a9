// The comic engine's host interface: the viewer implements it to serve byte ranges of a streamed
// container, to allow sounds and vibration, to repaint, and to hear of errors and page transitions.
#pragma once
#include <cstdint>

// Error codes the engine reports through OnEngineError.
enum TComicEngineError {
  EComicError_Decode = 1,     // a picture of a page does not decode
  EComicError_Open = 2,       // the local content file cannot be opened or sized
  EComicError_Format = 3,     // malformed header or page index, or a page beyond the page count
  EComicError_Memory = 4,     // no memory for a page record read from the local file
};

class IComicEngineObserver {
 public:
  virtual ~IComicEngineObserver() {}
  // Slots the engine never calls.
  virtual void OnReserved1() {}
  virtual void OnReserved2() {}
  virtual void OnReserved3() {}
  // Bytes [start, end) of the content named by path. A call with a null path and all numbers 0 is the
  // notice that the page the engine wants to show has no data yet.
  virtual void RequestByteRange(const char16_t* path, int pathLength, int start, int end, int notCurrent) = 0;
  virtual void OnReserved4() {}
  virtual int IsSoundEnabled() = 0;
  virtual int IsVibrationEnabled() = 0;
  virtual void RequestRepaint() = 0;
  virtual void OnReserved5() {}
  virtual void OnEngineError(int code) = 0;
  // 0 when a page transition starts, 1 at the first idle tick after it.
  virtual void OnTransition(int state) = 0;
  virtual void OnReserved6() {}
};
