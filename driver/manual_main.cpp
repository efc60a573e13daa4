// Writes the manual page zungeo(6): manual_main GAME_FOLDER FILE.
#include <cstdio>
#include <string>

#include "driver/driver.h"

// Builds the whole manual page in memory for the given game folder, then writes it in one call. A
// short write or a failed close, where buffered bytes are flushed, gives status 1.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: zungeo_manual INSTALLED_GAME_FOLDER FILE\n", stderr);
    return 2;
  }
  const std::string page = driver::manual_page(argv[1]);
  std::FILE* file = std::fopen(argv[2], "wb");
  bool written = file != nullptr && std::fwrite(page.data(), 1, page.size(), file) == page.size();
  if (file != nullptr && std::fclose(file) != 0) written = false;
  if (!written) {
    std::fprintf(stderr, "zungeo_manual: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
