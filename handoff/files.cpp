// The hand-off files read and written through the PC's files.
#include <cstdio>

#include "handoff/handoff.h"
#include "platform/pc.h"

namespace handoff {

bool read_program_file(const char* dos_name, std::string& bytes) {
  bytes.clear();
  std::FILE* file = pc::dos_open(dos_name, "rb");
  if (file == nullptr) return false;
  char chunk[4096];
  while (bytes.size() < kReadLimit) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
    bytes.append(chunk, got);
    if (got < sizeof chunk) break;
  }
  const bool failed = std::ferror(file) != 0;
  pc::dos_close(file);
  return !failed;
}

bool read_written_file(const char* dos_name, std::string& bytes, std::string& error) {
  std::string reason;
  if (pc::read_host_file(pc::written_path(dos_name), kReadLimit, bytes, reason)) return true;
  error = "cannot read " + std::string(dos_name) + ": " + reason;
  return false;
}

WriteResult write_program_file(const char* dos_name, std::string_view bytes) {
  std::FILE* file = pc::dos_open(dos_name, "wb");
  if (file == nullptr) return WriteResult::not_opened;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    pc::dos_discard(file);
    return WriteResult::not_written;
  }
  // A file that cannot be put in place whole would hand over a cut one.
  return pc::dos_close(file) ? WriteResult::written : WriteResult::not_written;
}

}  // namespace handoff
