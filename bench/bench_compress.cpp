// Time of compress_picture on each built picture, and the size of each
// built file against the 16004 bytes of the plain literal form.
//
//   bench_compress [GAME_DIR]     (default: the game folder beside bench/)
// Without the game's pictures it says what is missing and ends with 2.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/return_run_folder.h"
#include "picture/picture.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const fs::path game = bench_support::game_folder(argc, argv);
  // The font is in every game folder.
  if (!bench_support::game_has(game, "chrset.cpr", "bench_compress")) return 2;
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(game, error)) {
    if (entry.path().extension() == ".cpr") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  picture::init_screen_tables();
  constexpr int kPlainBytes = picture::kPictureRowBytes + 4;
  std::vector<uint8_t> buffer(picture::kPictureBufferBytes), output(picture::kMaxCodeStreamBytes);
  std::printf("%-12s %9s %9s %8s %10s %6s\n", "picture", "file", "encoded", "of plain", "ms/call",
              "calls");
  long total_file = 0, total_plain = 0;
  double total_ms = 0;
  for (const fs::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> stream((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "bench_compress: cannot read %s\n", path.c_str());
      return 2;
    }

    picture::UNCOMPRESS(stream.data(), static_cast<uint16_t>(stream.size()), buffer.data());
    int length = 0, calls = 0;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
          .count();
    };
    do {
      length = picture::compress_picture(buffer.data(), output.data(), 15);
      ++calls;
    } while (elapsed() < 200.0 || calls < 5);
    const double ms = elapsed() / calls;
    std::printf("%-12s %9zu %9d %7.1f%% %10.3f %6d%s\n", path.stem().c_str(), stream.size(), length,
                100.0 * static_cast<double>(stream.size()) / kPlainBytes, ms, calls,
                length == static_cast<int>(stream.size()) ? "" : "  (differs from the file)");
    total_file += static_cast<long>(stream.size());
    total_plain += kPlainBytes;
    total_ms += ms;
  }
  std::printf("%-12s %9ld %9s %7.1f%% %10.3f\n", "all", total_file, "",
              100.0 * total_file / total_plain, total_ms);
  return 0;
}
