// Writing the game files: each picture through the library's own encoder,
// the map through its screen-image writer.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "assets/assets.h"
#include "landmarks/landmarks.h"
#include "picture/picture.h"
#include "platform/pc.h"
#include "statequiz/statequiz.h"

namespace assets {

namespace {

// Turns loaded sources into the files of the game folder, plus a text manifest of what they hold.
// build_game_files first holds the data file list against what it would write, then packs each
// picture's canvas into the interlaced buffer, compresses and writes it, and last runs the writers
// in the kDataFiles table. pack_picture and unpack_picture share one row offset, which keeps them
// inverse to each other. Pictures, map and manifest are written under a .part name and then
// renamed over the target.
int row_offset(int y) { return pc::screen_row_offset(y); }

}  // namespace

void write_file(const std::string& path, const uint8_t* bytes, size_t count) {
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
    if (!out) fail({path, 0}, "cannot be written");
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) fail({path, 0}, "cannot be written: " + error.message());
}

// Four pixels go into each byte, the leftmost in the top two bits: x = 5 lands in byte 1 of its
// row with shift 4. The buffer starts as zeros, so OR is enough, and bytes that no row covers stay
// 0.
std::vector<uint8_t> pack_picture(const Canvas& canvas) {
  std::vector<uint8_t> buffer(picture::kPictureBufferBytes, 0);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int shift = 6 - 2 * (x % 4);
      buffer[row_offset(y) + x / 4] |= static_cast<uint8_t>((canvas[y * kWidth + x] & 3) << shift);
    }
  }
  return buffer;
}

// No length is passed, so the buffer must reach to the end of the row with the highest offset.
Canvas unpack_picture(const uint8_t* buffer) {
  Canvas canvas{};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      canvas[y * kWidth + x] = (buffer[row_offset(y) + x / 4] >> (6 - 2 * (x % 4))) & 3;
    }
  }
  return canvas;
}

namespace {

struct BuildOptions {
  std::string map_regions;
};

// The map as a screen-image file, written by the library's own writer.
void write_map(const Sources& sources, const std::string& path, const BuildOptions& options) {
  const MapPicture map = draw_map(sources.dir);
  const std::vector<uint8_t> buffer = pack_picture(map.canvas);
  const std::string temporary = path + ".part";
  std::error_code error;
  // The result of save_picture is judged only by the size of the file it leaves. A .part file left
  // by an earlier run could have the right size and pass for a new one, so it goes first.
  std::filesystem::remove(temporary, error);
  picture::save_picture(temporary.c_str(), buffer.data());
  if (std::filesystem::file_size(temporary, error) !=
          pc::kScreenImageHeaderBytes + picture::kScreenImageBytes ||
      error) {
    fail({path, 0}, "cannot be written");
  }
  std::filesystem::rename(temporary, path, error);
  if (error) fail({path, 0}, "cannot be written: " + error.message());
  if (!options.map_regions.empty()) {
    std::vector<uint8_t> regions(map.region.size());
    // Adding 1 moves the range from -1..47 to 0..48, so that "no state" becomes 0 and the byte
    // needs no sign.
    for (size_t i = 0; i < regions.size(); ++i)
      regions[i] = static_cast<uint8_t>(map.region[i] + 1);
    write_file(options.map_regions, regions.data(), regions.size());
  }
}

void write_landmarks(const Sources& sources, const std::string& path, const BuildOptions&) {
  write_landmark_pictures(sources, path);
}

// The data files besides the pictures: a name in the game folder and what
// writes it there.
struct DataFile {
  const char* name;
  void (*write)(const Sources& sources, const std::string& path, const BuildOptions& options);
};
// Both the list check and the build loop walk this table. A new entry must also be named in the
// data file list, or check_data_file_list stops the build.
constexpr DataFile kDataFiles[] = {
    {kMapFile, write_map},
    {kPictureFile, write_landmarks},
};

bool ends_with(const std::string& text, const std::string& end) {
  // The size test must come first: with a shorter text the unsigned subtraction would wrap round.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The build knows the data files only from the list, so what would be
// written must be exactly what it names besides the scripts' pictures
// (choices: [data-file-list]).
void check_data_file_list(const Sources& sources) {
  const std::vector<std::string> listed = read_data_file_list(sources.dir);
  const Origin list{sources.dir + "/" + kDataFileList, 0};
  // Collects what is written without a .draw script behind it: pictures from another kind of
  // source, and the table's files.
  std::vector<std::string> besides_scripts;
  for (const Picture& picture : sources.pictures) {
    const std::string name = picture.name + ".cpr";
    const bool script = ends_with(picture.file, ".draw");
    const bool in_list = std::find(listed.begin(), listed.end(), name) != listed.end();
    if (script && in_list) fail(list, "lists " + name + ", which its picture script gives");
    if (!script) besides_scripts.push_back(name);
  }
  for (const DataFile& file : kDataFiles) besides_scripts.push_back(file.name);
  for (const std::string& name : besides_scripts) {
    if (std::find(listed.begin(), listed.end(), name) == listed.end()) {
      fail(list, "does not list " + name + ", which the compiler writes");
    }
  }
  // The loop above finds names missing from the list, this one finds names too many; together they
  // make the two sets equal. A name listed twice still passes.
  for (const std::string& name : listed) {
    if (std::find(besides_scripts.begin(), besides_scripts.end(), name) == besides_scripts.end()) {
      fail(list, "lists " + name + ", which the compiler does not write");
    }
  }
}

}  // namespace

int build_game_files(const Sources& sources, const std::string& out_dir,
                     const std::string& manifest, const std::string& map_regions) {
  check_data_file_list(sources);
  std::error_code error;
  std::filesystem::create_directories(out_dir, error);
  if (error) fail({out_dir, 0}, "cannot be made: " + error.message());
  // One buffer serves all pictures. Only the first length bytes are written each time, so the
  // remains of a longer stream before it do no harm.
  std::vector<uint8_t> stream(picture::kMaxCodeStreamBytes);
  int written = 0;
  std::string list;
  for (const Picture& picture : sources.pictures) {
    const std::vector<uint8_t> buffer = pack_picture(picture.canvas);
    const int length = picture::compress_picture(buffer.data(), stream.data(), kLongestPattern);
    write_file(out_dir + "/" + picture.name + ".cpr", stream.data(), static_cast<size_t>(length));
    ++written;
    list += "file " + picture.name + ".cpr\n";
    list += "picture " + picture.name + "\n";
    for (const Piece& p : picture.pieces) {
      list += "piece " + p.picture + " " + p.name + " " + std::to_string(p.x) + " " +
              std::to_string(p.y) + " " + std::to_string(p.width_bytes) + " " +
              std::to_string(p.height) + "\n";
    }
  }
  const BuildOptions options{map_regions};
  for (const DataFile& file : kDataFiles) {
    file.write(sources, out_dir + "/" + file.name, options);
    ++written;
    list += std::string("file ") + file.name + "\n";
  }
  // Placements name their pieces by picture, and stages by what lies under them.
  for (const Picture& picture : sources.pictures) {
    for (const Placement& p : picture.placements) {
      if (p.kind == "show") continue;
      // The pointer is used untested, which rests on load_sources having checked every reference.
      const Piece* piece = find_piece(sources, picture.name, p.piece);
      std::string backdrop = p.backdrop;
      for (const Stage& stage : picture.stages) {
        if (stage.name == p.backdrop) backdrop = stage.backdrop;
      }
      // A pair line reads: kind, picture, piece, mask's picture, mask, backdrop, x, y. A backdrop
      // line is the same without the two mask words.
      std::string line = p.kind + " " + piece->picture + " " + piece->name;
      if (p.kind == "pair") {
        const Piece* mask = find_piece(sources, picture.name, p.mask);
        line += " " + mask->picture + " " + mask->name;
      }
      list += line + " " + backdrop + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    }
  }
  if (!manifest.empty()) {
    write_file(manifest, reinterpret_cast<const uint8_t*>(list.data()), list.size());
  }
  // The count covers the pictures and the table's files, not the manifest or the region bytes.
  return written;
}

}  // namespace assets
