#include <cstdio>

#include "csvexport/conversion_run.h"
#include "platform/console.h"
#include "platform/program_entry.h"

int main(int argc, char** argv) {
  prepareStandardStreams();
  const ProgramArguments arguments = programArguments(argc, argv);
  const int status = runConversion(arguments.count, arguments.values, stdout, stderr);
  keepConsoleWindowOpen();
  return status;
}
