// PNG files of the build tools: contact sheets and icons, by the game's own
// writer.
#include "assets/assets.h"
#include "platform/pc.h"

namespace assets {

bool write_png_file(const std::string& path, int width, int height,
                    const std::vector<uint32_t>& pixels, bool with_alpha) {
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height)
    return false;
  // A whole file: a failed write never leaves half a picture.
  return pc::save_png_file(path, {.width = width,
                                  .height = height,
                                  .pixels = pixels.data(),
                                  .stride = static_cast<size_t>(width),
                                  .with_alpha = with_alpha,
                                  .background = std::nullopt});
}

}  // namespace assets
