// fail() alone, so that the fuzz targets' copy of the compiler, which throws
// instead of ending, shares every other part of it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/assets.h"

namespace assets {

void fail(const Origin& origin, const std::string& message) {
  if (origin.line > 0) {
    std::fprintf(stderr, "%s:%d: %s\n", origin.file.c_str(), origin.line, message.c_str());
  } else {
    std::fprintf(stderr, "%s: %s\n", origin.file.c_str(), message.c_str());
  }
#ifdef ZUN_ASSETS_FAIL_THROWS
  // The fuzz targets read many sources in one process.
  throw Failed{};
#else
  std::exit(1);
#endif
}

}  // namespace assets
