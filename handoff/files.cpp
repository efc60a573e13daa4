// The hand-off files read and written through the PC's files.
#include <cstdio>

#include "handoff/handoff.h"
#include "platform/pc.h"

namespace handoff {

bool read_program_file(const char* dos_name, std::string& bytes) {
  bytes.clear();
  pc::DosFile file = pc::dos_open(dos_name, "rb");
  if (!file) return false;
  char chunk[4096];
  while (bytes.size() < kReadLimit) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    bytes.append(chunk, got);
    if (got < sizeof chunk) break;
  }
  return std::ferror(file.get()) == 0;
}

bool read_written_file(const char* dos_name, std::string& bytes, std::string& error) {
  std::string reason;
  if (pc::read_host_file(pc::written_path(dos_name), kReadLimit, bytes, reason)) return true;
  error = "cannot read " + std::string(dos_name) + ": " + reason;
  return false;
}

WriteResult write_program_file(const char* dos_name, std::string_view bytes) {
  pc::DosFile file = pc::dos_open(dos_name, "wb");
  if (!file) return WriteResult::not_opened;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    return WriteResult::not_written;
  // A file that cannot be put in place whole would hand over a cut one.
  return file.close() ? WriteResult::written : WriteResult::not_written;
}

}  // namespace handoff
