// zun_assetc: builds the game's data files from the artwork sources.
//
//   zun_assetc [--assets DIR] [--out DIR] [--manifest FILE] [--map-regions FILE]
//       draws every DIR/pictures/*.draw (with every sprite of DIR/sprites/*.txt)
//       and the font DIR/font/chrset.txt, and writes NAME.cpr for each; draws
//       the states quiz's map from DIR/map/ into outline.PIC (and the state
//       of each of its pixels into the regions file), and writes the
//       landmarks quiz's pictures (the landmark_* sprites) as ZUNDATA.DAT.
//   zun_assetc --host-pictures FILE [--assets DIR]
//       writes the states quiz's host pictures as a C++ include file.
//   zun_assetc --neighbours FILE [--assets DIR]
//       writes which states share a border, from DIR/map/, as a C++ include file.
//   zun_assetc --icons OUTDIR --icon-sizes N,N... [--assets DIR]
//       writes the desktop icon, Zun's head, as OUTDIR/zungeo-N.png for each size.
//   zun_assetc --contact OUTDIR [--assets DIR] [--game DIR] [--scale N]
//       renders the built pictures of the game folder as contact sheets.
//
// Besides the drawing commands of the artwork format, a picture script may
// declare how its scenes use the pieces; the contact sheet shows these and
// the tests check them:
//
//   pair IMAGE MASK BACKDROP X Y     IMAGE is drawn through MASK (AND, then
//                                    XOR) at (X, Y) on BACKDROP
//   backdrop PIECE PICTURE X Y       PIECE equals PICTURE's rectangle at (X, Y)
//   show PIECE BACKDROP X Y [MODE]   PIECE is drawn at (X, Y) on BACKDROP,
//                                    MODE plain (default), xor or double
//   stage NAME BACKDROP              names a scene of its own on BACKDROP, so
//                                    that several scenes can share one
//
// BACKDROP is a picture name, a stage name or "black" (a cleared screen).
// Pieces are named by their name alone: one of the same picture comes first,
// otherwise the one piece of that name in any picture.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "picture/picture.h"

#ifndef ZUN_ASSETS_DIR
#define ZUN_ASSETS_DIR "assets"
#endif
#ifndef ZUN_GAME_DIR
#define ZUN_GAME_DIR "game"
#endif

namespace {

int usage() {
  std::fprintf(
      stderr,
      "usage: zun_assetc [--assets DIR] [--out DIR] [--manifest FILE] [--map-regions FILE]\n"
      "       zun_assetc --host-pictures FILE [--assets DIR]\n"
      "       zun_assetc --neighbours FILE [--assets DIR]\n"
      "       zun_assetc --icons OUTDIR --icon-sizes N,N... [--assets DIR]\n"
      "       zun_assetc --contact OUTDIR [--assets DIR] [--game DIR] [--scale N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string assets_dir = ZUN_ASSETS_DIR;
  std::string out_dir = ZUN_GAME_DIR;
  std::string game_dir = ZUN_GAME_DIR;
  std::string manifest;
  std::string contact_dir;
  std::string map_regions;
  std::string host_pictures;
  std::string neighbours;
  std::string icons_dir;
  std::vector<int> icon_sizes;
  int scale = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    if (option == "--assets") {
      assets_dir = value;
    } else if (option == "--out") {
      out_dir = value;
    } else if (option == "--game") {
      game_dir = value;
    } else if (option == "--manifest") {
      manifest = value;
    } else if (option == "--map-regions") {
      map_regions = value;
    } else if (option == "--host-pictures") {
      host_pictures = value;
    } else if (option == "--neighbours") {
      neighbours = value;
    } else if (option == "--icons") {
      icons_dir = value;
    } else if (option == "--icon-sizes") {
      for (std::size_t at = 0; at < value.size();) {
        const int size = std::atoi(value.c_str() + at);
        if (size < 16 || size > 1024) return usage();
        icon_sizes.push_back(size);
        const std::size_t comma = value.find(',', at);
        at = comma == std::string::npos ? value.size() : comma + 1;
      }
    } else if (option == "--contact") {
      contact_dir = value;
    } else if (option == "--scale") {
      scale = std::atoi(value.c_str());
      if (scale < 1 || scale > 8) return usage();
    } else {
      return usage();
    }
  }
  picture::init_screen_tables();
  if (!neighbours.empty()) {
    assets::write_neighbours(assets_dir, neighbours);
    std::printf("zun_assetc: neighbour table in %s\n", neighbours.c_str());
    return 0;
  }
  const assets::Sources sources = assets::load_sources(assets_dir);
  if (!host_pictures.empty()) {
    assets::write_host_pictures(sources, host_pictures);
    std::printf("zun_assetc: host pictures in %s\n", host_pictures.c_str());
    return 0;
  }
  if (!icons_dir.empty()) {
    if (icon_sizes.empty()) return usage();
    assets::write_icons(sources, icons_dir, icon_sizes);
    std::printf("zun_assetc: icons in %s\n", icons_dir.c_str());
    return 0;
  }
  if (!contact_dir.empty()) {
    const int count = assets::write_contact_sheets(sources, game_dir, contact_dir, scale);
    std::printf("zun_assetc: %d contact sheets in %s\n", count, contact_dir.c_str());
    return 0;
  }
  const int count = assets::build_game_files(sources, out_dir, manifest, map_regions);
  std::printf("zun_assetc: %d data files in %s\n", count, out_dir.c_str());
  return 0;
}
