// Runs a piece of work on a thread of its own with a stack of a chosen size:
// pthreads natively, CreateThread with that stack reservation on Windows
// (where a thread's default stack is 1 MiB). Natively the stack is painted
// before the run, so the bytes the work used can be measured afterwards.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace lx::bounds {

struct StackRun {
  bool ran = false;                      // the thread was made and joined
  std::optional<std::size_t> stackUsed;  // peak bytes used, where measurable
};

StackRun RunOnStack(std::size_t stackBytes, const std::function<void()>& work);

}  // namespace lx::bounds
