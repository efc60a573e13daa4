// The asset compiler's sprite and picture-script sources: the input is a
// sprite file, optionally followed by a line "%%" and a picture script, in an
// assets folder of their own. A bad source fails with one message.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "assets/assets.h"
#include "tests/fuzz/fuzz_support.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path folder = [] {
    const fs::path assets = fuzz_support::scratch_folder() / "assets";
    fs::create_directories(assets / "sprites");
    fs::create_directories(assets / "pictures");
    return assets;
  }();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find("\n%%\n");
  const std::string sprites = input.substr(0, split);
  const fs::path script = folder / "pictures" / "fuzz.draw";
  fuzz_support::write_file(folder / "sprites" / "fuzz.txt",
                           reinterpret_cast<const uint8_t*>(sprites.data()), sprites.size());
  if (split == std::string::npos) {
    fs::remove(script);
  } else {
    const std::string picture = input.substr(split + 4);
    fuzz_support::write_file(script, reinterpret_cast<const uint8_t*>(picture.data()),
                             picture.size());
  }
  try {
    const assets::Sources sources = assets::load_sources(folder.string());
    for (const assets::Picture& picture : sources.pictures)
      for (const uint8_t colour : picture.canvas)
        if (colour > 3) std::abort();
  } catch (const assets::Failed&) {
  }
  return 0;
}
