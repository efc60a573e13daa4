// The map source states.json, beside the real capitals.json, as the asset
// compiler reads it for the map picture and for the neighbour table.
#include <cstdlib>
#include <filesystem>

#include "assets/assets.h"
#include "tests/fuzz/fuzz_support.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path folder = [] {
    const fs::path assets = fuzz_support::scratch_folder() / "map-assets";
    fs::create_directories(assets / "map");
    fs::copy_file(fs::path(ZUN_ASSETS_DIR) / "map" / "capitals.json",
                  assets / "map" / "capitals.json", fs::copy_options::overwrite_existing);
    return assets;
  }();
  fuzz_support::write_file(folder / "map" / "states.json", data, size);
  try {
    const auto neighbours = assets::find_neighbours(folder.string());
    for (const auto& row : neighbours)
      for (const int other : row)
        if (other < 0 || other >= static_cast<int>(neighbours.size())) std::abort();
  } catch (const assets::Failed&) {
  }
  try {
    const assets::MapPicture map = assets::draw_map(folder.string());
    for (const uint8_t colour : map.canvas)
      if (colour > 3) std::abort();
  } catch (const assets::Failed&) {
  }
  return 0;
}
