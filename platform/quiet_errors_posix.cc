/*
 * Points descriptor 2 at /dev/null and later back at a saved duplicate, whose presence also tells
 * whether output is quiet, so repeated calls do nothing.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/quiet_errors.h"

namespace {

// Standard error's descriptor while it is quiet, or -1.
int savedStandardError = -1;

}  // namespace

void quietStandardError() {
  if (savedStandardError >= 0) return;
  // Text already buffered must leave before the descriptor changes its target.
  std::fflush(stderr);
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere < 0) return;
  savedStandardError = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  // If duplicating failed, the original could not be brought back, so it is left in place.
  if (savedStandardError >= 0) dup2(nowhere, STDERR_FILENO);
  close(nowhere);
}

void restoreStandardError() {
  if (savedStandardError < 0) return;
  std::fflush(stderr);
  dup2(savedStandardError, STDERR_FILENO);
  close(savedStandardError);
  savedStandardError = -1;
}
