// The PC's files: DOS names in the play folder, where case is ignored and a
// program file name ending in .exe names the host program. Private to
// platform/.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc.h"

namespace pc {

class Files {
 public:
  // Empty, as at the start: the process's current folder.
  void set_play_folder(const std::string& folder) { play_folder_ = folder; }
  // Where files opened for reading are also found; empty for none.
  void set_data_folder(const std::string& folder) { data_folder_ = folder; }

  // A host path of the PC's own (a ZUN_ file, a screenshot folder) as the
  // process opens it: a relative one lies in the play folder.
  std::string in_play_folder(const std::string& path) const;
  // The host file a program reading the DOS name reads: the play folder's,
  // else the data folder's; a name that names nothing is given back as is,
  // in the play folder.
  std::string read_path(const std::string& dos_name) const;
  // The host file a program writing the DOS name writes: in the play folder
  // only.
  std::string write_path(const std::string& dos_name) const;

  DosFile open(const char* dos_name, const char* mode);
  bool close(std::FILE* file);
  void discard(std::FILE* file);
  bool remove(const char* dos_name) const;
  // At a program's end: what its files still open for writing hold goes
  // nowhere. The streams stay their holders' to close.
  void drop_open_files();

 private:
  // The host path of the DOS name inside the folder root ("" for the current
  // folder), or empty when nothing there has that name.
  std::string find_in(const std::string& root, const std::string& name) const;
  // The file's place among those being written, or nullopt for a file read.
  std::optional<WholeFile> take_file_being_written(std::FILE* file);

  std::string play_folder_;
  std::string data_folder_;
  // Files a program opened for writing, put in place when it closes them.
  std::vector<std::pair<std::FILE*, WholeFile>> being_written_;
};

// A stream on an open descriptor, which it then owns; null (and the
// descriptor closed) when there is none.
std::FILE* stream_of(int fd, const char* mode);

}  // namespace pc
