#include <cstdio>

#include "csvexport/conversion_run.h"
#include "csvexport/run_system.h"
#include "platform/console.h"
#include "platform/program_entry.h"

int main(int argc, char** argv) {
  prepareStandardStreams();
  const ProgramArguments arguments = programArguments(argc, argv);
  const int status =
      runConversion(arguments.count, arguments.values, stdout, stderr, systemCalls());
  keepConsoleWindowOpen();
  return status;
}
