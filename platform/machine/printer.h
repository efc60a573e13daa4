// DOS handle 4: the printer. Its byte stream goes to the player's own
// destination, or to a raw file in the printouts folder from which the
// virtual printer puts each printout on paper as soon as it is complete.
// Private to platform/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine/epson.h"
#include "platform/machine/files.h"
#include "platform/pc.h"

namespace pc {

class Printer {
 public:
  // Relative paths given to it lie in the files' play folder.
  explicit Printer(const Files& files) : files_(files) {}
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // A destination of the player's own (a file or a device) gets the bytes
  // and nothing else; empty: the virtual printer.
  void set_destination(const std::string& path) { destination_ = path; }
  // Where the virtual printer's files go; empty: the printouts folder.
  void set_printouts_folder(const std::string& folder) { printouts_folder_ = folder; }

  // Sends bytes exactly as given; false when the destination cannot be
  // written (said once a program).
  bool write(const uint8_t* bytes, std::size_t count);
  // The pages made since the machine was set up, as printout_file names
  // them, oldest first.
  const std::vector<std::string>& printouts_made() const { return made_; }
  // At a program's end: what it sent without ending a printout is put on
  // paper, and the next program's printing starts afresh.
  void end_program();
  // Told of each page as it is made.
  void watch(PrintoutWatcher watcher) { watcher_ = std::move(watcher); }

 private:
  std::string printouts_folder() const;
  std::string new_printout_stem() const;
  std::FILE* raw_file();
  bool write_raw(const uint8_t* bytes, std::size_t count);
  std::string next_page_stem();
  void put_on_paper();

  const Files& files_;
  std::string destination_;
  std::string printouts_folder_;
  std::FILE* raw_ = nullptr;
  bool failed_ = false;
  std::string raw_path_;  // this run's printouts/*.prn, to be turned into pages
  // The printout being sent: its bytes since the last one was complete, and
  // whether they hold more than resets.
  PrinterReader reader_;
  std::vector<uint8_t> printout_bytes_;
  bool printout_has_content_ = false;
  int printouts_this_run_ = 0;
  std::vector<std::string> made_;
  PrintoutWatcher watcher_;
};

}  // namespace pc
