// Guards for the CSV file, which is created (emptied if it exists) before
// any database is read.

#ifndef TAVIK2CSV_CSVEXPORT_OUTPUT_FILE_H_
#define TAVIK2CSV_CSVEXPORT_OUTPUT_FILE_H_

// Whether `first` and `second` both exist and are the same file, however
// they are spelled: another path, a hard link or a symbolic link.
bool isSameExistingFile(const char* first, const char* second);

#endif  // TAVIK2CSV_CSVEXPORT_OUTPUT_FILE_H_
