#include <cstdio>

#include "csvexport/conversion_run.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// The messages are bytes, their CR LF included: a text-mode console on
// Windows would turn that into CR CR LF.
void useBinaryStandardOutput() {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  useBinaryStandardOutput();
  return runConversion(argc, argv, stdout);
}
