// Makes the non-throwing operator new fail inside a scope, so tests can drive the out-of-memory
// paths of code that allocates with new (std::nothrow).
#pragma once

class ScopedAllocFailure {
 public:
  // The first `succeedFirst` non-throwing allocations in the scope still succeed.
  explicit ScopedAllocFailure(int succeedFirst = 0);
  ~ScopedAllocFailure();
};
