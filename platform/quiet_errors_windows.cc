/*
 * Switches the C runtime's descriptor 2 to the NUL device and back, with the saved duplicate as
 * both the way back and the mark of being quiet.
 */
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/quiet_errors.h"

namespace {

// The C runtime's standard error while it is quiet, or -1.
int savedStandardError = -1;

}  // namespace

void quietStandardError() {
  if (savedStandardError >= 0) return;
  std::fflush(stderr);
  const int nowhere = _open("NUL", _O_WRONLY);
  if (nowhere < 0) return;
  savedStandardError = _dup(2);
  if (savedStandardError >= 0) _dup2(nowhere, 2);
  _close(nowhere);
}

void restoreStandardError() {
  if (savedStandardError < 0) return;
  // Text buffered while quiet goes to NUL here, not to the restored output.
  std::fflush(stderr);
  _dup2(savedStandardError, 2);
  _close(savedStandardError);
  savedStandardError = -1;
}
