#include <cstdio>

#include "csvexport/conversion_run.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  prepareStandardStreams();
  return runConversion(argc, argv, stdout);
}
