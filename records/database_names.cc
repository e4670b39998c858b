/*
 * Tries the name against the fixed list and stops at the first match.
 */
#include "records/database_names.h"

#include "text/ascii_case.h"

bool isDatabaseName(const NativeChar* name) {
  for (const char* database : kDatabaseFiles) {
    if (equalsIgnoringAsciiCase(name, nativeLength(name), database)) return true;
  }
  return false;
}
