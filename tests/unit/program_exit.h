// Catching a program's end in a unit test.
#pragma once

#include <functional>

#include "platform/pc.h"

namespace test_support {

// The exit code with which f ends the program, or -1 when it returns.
inline int exit_code_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const pc::ProgramExit& exit) {
    return exit.code;
  }
  return -1;
}

}  // namespace test_support
