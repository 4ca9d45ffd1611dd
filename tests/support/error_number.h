#pragma once

#include "text/dos_error.h"

namespace custaddr::test {

// The DOS error number an operation fails with, or 0 when it succeeds.
template <typename Operation>
int ErrorNumberOf(Operation&& operation) {
  try {
    operation();
  } catch (const DosError& error) {
    return error.Number();
  }
  return 0;
}

}  // namespace custaddr::test
