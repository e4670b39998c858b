// A fresh, empty folder for one test, removed with everything in it when
// the object goes out of scope.

#ifndef TAVIK2CSV_TESTING_SCRATCH_FOLDER_H_
#define TAVIK2CSV_TESTING_SCRATCH_FOLDER_H_

#include <string>

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  // `name` inside the folder.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

#endif  // TAVIK2CSV_TESTING_SCRATCH_FOLDER_H_
