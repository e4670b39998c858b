// Where the four databases are when the folder given holds none of them.
// Palm Desktop keeps them in a Backup folder inside each user's folder
// (Palm\YamadaT\Backup), so a user who drops the user folder, or the Palm
// folder above it, means the Backup folder below: the one subfolder, one
// or two levels down, that holds any of the databases in any letter case.

#ifndef TAVIK2CSV_CSVEXPORT_DATABASE_FOLDER_H_
#define TAVIK2CSV_CSVEXPORT_DATABASE_FOLDER_H_

#include "platform/files.h"
#include "platform/native_text.h"

enum class DatabaseFolderKind {
  given,      // the folder given holds a database itself, or cannot be listed
  subfolder,  // exactly one subfolder holds databases: `first`
  several,    // two or more do: the run cannot tell which is meant
  none,       // no subfolder holds any
};

struct DatabaseFolder {
  DatabaseFolderKind kind;
  int count;  // the subfolders that hold databases
  // The subfolder found; of several, the first two in the order of their
  // paths' bytes, so that the same folders give the same message.
  NativeChar first[kPathCapacity];
  NativeChar second[kPathCapacity];
};

// Looks at `folder` ("" for the current one) and, when it holds none of
// the databases, at its subfolders one and two levels down, and fills
// `found`. The subfolders' paths start with `folder`.
void findDatabaseFolder(const NativeChar* folder, DatabaseFolder* found);

#endif  // TAVIK2CSV_CSVEXPORT_DATABASE_FOLDER_H_
