// The report for the teacher: one HTML file that any browser opens without
// a network, its maps drawn from the game's own outline.PIC and state table
// and its charts as inline SVG.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "driver/driver.h"

namespace driver {

namespace {

// Builds the teacher's report as one string and saves it. run_report merges the answer files,
// report_html lays out the class and then a section for each child, and draw_report_map finds the
// states on the map picture by flood fill and paints them by their tallies. Maps and swatches are
// turned into PNG data inside the page, so no picture file has to travel with it. The map and the
// legend both take their colours from look_colour, which keeps them in step.
constexpr int kMapBorder = 3;
constexpr int kMapWater = 2;
constexpr uint32_t kBorderInk = 0x303030;
// Also used for the sea, the margin around the land and the gaps between the stripes.
constexpr uint32_t kWaterColour = 0xFFFFFF;
// Colour-blind readers tell orange from the two blues, and printed in black
// and white the looks are stripes, a light, a middle and a dark grey.
constexpr uint32_t kNeverAskedColour = 0xE4E4E4;
constexpr uint32_t kMissedColour = 0xE69F00;
constexpr uint32_t kMixedColour = 0x56B4E9;
constexpr uint32_t kRightColour = 0x0072B2;
// In pixels of the finished picture, not of the game's screen.
constexpr int kStripeWidth = 3;
// The most rows asked for in each child's table of missed questions.
constexpr std::size_t kMostMissedShown = 5;

struct LookName {
  StateLook look;
  const char* words;
};
// The order here is the order of the legend.
constexpr LookName kLookNames[] = {{StateLook::mostly_right, "mostly right"},
                                   {StateLook::mixed, "mixed"},
                                   {StateLook::mostly_missed, "mostly missed"},
                                   {StateLook::never_asked, "never asked"}};

// Replaces both kinds of quote as well, so the result fits element text and quoted attributes. The
// text is read once and written to a second string, so the ampersand of a new entity is not
// escaped again.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Packs three bytes into 24 bits and writes them as four digits of 6 bits, with = for digits that
// have no byte behind them. The single byte "M", 0x4D, becomes 0x4D0000, whose first digits are 19
// and 16, so the result is "TQ==".
std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // The group count is rounded up: 4 bytes make (4 + 2) / 3 = 2 groups and so 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to uint8_t matters where char is signed: a byte from 0x80 up would become negative
    // and spoil the other bits of the group.
    uint32_t bits = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) bits |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) bits |= static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[bits >> 18 & 63];
    out += kDigits[bits >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[bits >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[bits & 63] : '=';
  }
  return out;
}

// The picture as a data: URL, by the build's PNG encoder; empty when it
// could not be made.
std::string png_url(const std::vector<uint32_t>& pixels, int width, int height) {
  std::vector<uint32_t> opaque(pixels.size());
  // The colours here carry no alpha, so the top byte is set to make each pixel opaque: 0x0072B2
  // becomes 0xFF0072B2.
  std::transform(pixels.begin(), pixels.end(), opaque.begin(),
                 [](uint32_t p) { return p | 0xFF000000u; });
  pc::PngPicture picture;
  picture.width = width;
  picture.height = height;
  // The picture only points into opaque, which must therefore live until encode_png has returned.
  picture.pixels = opaque.data();
  picture.stride = static_cast<std::size_t>(width);
  std::string bytes;
  // Each call appends, so the bytes may come in one piece or in several.
  const bool made = pc::encode_png(picture, [&](const void* data, std::size_t count) {
    bytes.append(static_cast<const char*>(data), count);
    return true;
  });
  return made ? "data:image/png;base64," + base64(bytes) : "";
}

std::string tally_text(const Tally& tally) {
  return std::to_string(tally.right) + " of " + std::to_string(tally.asked);
}

// "2026-05-04T09:30:00.123" as "2026-05-04 09:30".
std::string round_shown(const std::string& start) {
  // Keeps the date and the time to the minute. A shorter text is kept whole, and position 10 is
  // looked at only if it exists.
  std::string shown = start.substr(0, 16);
  if (shown.size() > 10 && shown[10] == 'T') shown[10] = ' ';
  return shown;
}

// The rounds of one activity over time: right out of asked, in percent.
std::string round_chart(const std::string& label, const ActivityTally& tally) {
  // The plot runs from kLeft to kRight and from kTop to kBottom; the space outside holds the
  // percent labels on the left and the dates below.
  constexpr int kWidth = 360, kHeight = 150, kLeft = 44, kRight = 344, kTop = 12, kBottom = 118;
  std::string svg = "<svg class=\"chart\" viewBox=\"0 0 " + std::to_string(kWidth) + " " +
                    std::to_string(kHeight) + "\" width=\"" + std::to_string(kWidth) +
                    "\" height=\"" + std::to_string(kHeight) + "\" role=\"img\" aria-label=\"" +
                    escaped(label) + ": right answers in each round, in percent\">";
  for (const int percent : {0, 50, 100}) {
    // y grows downwards in SVG, so the height is taken from kBottom: 50 percent gives 118 - 106 *
    // 50 / 100 = 65, and 100 percent gives kTop.
    const int y = kBottom - (kBottom - kTop) * percent / 100;
    svg += "<line x1=\"" + std::to_string(kLeft) + "\" y1=\"" + std::to_string(y) + "\" x2=\"" +
           std::to_string(kRight) + "\" y2=\"" + std::to_string(y) +
           "\" stroke=\"#bbb\" stroke-width=\"1\"/><text x=\"" + std::to_string(kLeft - 6) +
           "\" y=\"" + std::to_string(y + 4) + "\" text-anchor=\"end\">" + std::to_string(percent) +
           "%</text>";
  }
  const std::size_t rounds = tally.rounds.size();
  std::string points, marks;
  std::size_t i = 0;
  for (const auto& [start, round] : tally.rounds) {
    // A single round sits in the middle, which also avoids dividing by rounds - 1 = 0. Three
    // rounds are placed at 44, 194 and 344.
    const int x = rounds == 1 ? (kLeft + kRight) / 2
                              : kLeft + static_cast<int>((kRight - kLeft) * i / (rounds - 1));
    // Multiplies before dividing, as integer division of right by asked would give 0 for nearly
    // every round. 3 of 4 gives 118 - 106 * 3 / 4 = 39. A round with nothing asked is divided by 1
    // instead of 0.
    const int y = kBottom - (kBottom - kTop) * round.right / std::max(round.asked, 1);
    points += std::to_string(x) + "," + std::to_string(y) + " ";
    marks += "<circle cx=\"" + std::to_string(x) + "\" cy=\"" + std::to_string(y) +
             "\" r=\"3\"><title>" + escaped(round_shown(start)) + ": " + tally_text(round) +
             " right</title></circle>";
    ++i;
  }
  // The line comes before the circles so that they lie on top. With a single round the line has
  // one point, and the circle alone marks it.
  svg +=
      "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"#0072B2\" stroke-width=\"2\"/>";
  svg += "<g fill=\"#0072B2\">" + marks + "</g>";
  // The tally must hold at least one round, since its first and last entries are read without a
  // test.
  const std::string first = round_shown(tally.rounds.begin()->first);
  const std::string last = round_shown(tally.rounds.rbegin()->first);
  svg += "<text x=\"" + std::to_string(kLeft) + "\" y=\"" + std::to_string(kHeight - 12) + "\">" +
         escaped(first) + "</text>";
  if (rounds > 1)
    svg += "<text x=\"" + std::to_string(kRight) + "\" y=\"" + std::to_string(kHeight - 12) +
           "\" text-anchor=\"end\">" + escaped(last) + "</text>";
  return svg + "</svg>";
}

// A map that fails becomes a short note in its place, so the rest of the report is still written.
std::string map_figure(const std::string& game, const std::vector<Tally>& states,
                       const std::string& whose) {
  MapPicture map;
  std::string error;
  if (!draw_report_map(game, states, map, error))
    return "<p class=\"note\">No map: " + escaped(error) + "</p>";
  const std::string url = png_url(map.pixels, map.width, map.height);
  if (url.empty()) return "<p class=\"note\">No map: its picture could not be made.</p>";
  return "<img class=\"map\" src=\"" + url + "\" width=\"" + std::to_string(map.width) +
         "\" height=\"" + std::to_string(map.height) + "\" alt=\"Map of the states " +
         escaped(whose) + " named, each coloured by how often they were right\">";
}

// Paints each swatch with look_colour, counting pixels from its own corner, so the stripes have
// the same width as on the map.
std::string legend() {
  constexpr int kSwatchWidth = 24, kSwatchHeight = 14;
  std::string html = "<ul class=\"legend\">";
  for (const LookName& name : kLookNames) {
    std::vector<uint32_t> swatch(kSwatchWidth * kSwatchHeight);
    for (int y = 0; y < kSwatchHeight; ++y) {
      for (int x = 0; x < kSwatchWidth; ++x) {
        // The outermost pixels get the border ink, which keeps pale swatches visible on a white
        // page.
        const bool edge = x == 0 || y == 0 || x == kSwatchWidth - 1 || y == kSwatchHeight - 1;
        swatch[static_cast<std::size_t>(y * kSwatchWidth + x)] =
            edge ? kBorderInk : look_colour(name.look, x, y);
      }
    }
    html += "<li><img src=\"" + png_url(swatch, kSwatchWidth, kSwatchHeight) + "\" width=\"" +
            std::to_string(kSwatchWidth) + "\" height=\"" + std::to_string(kSwatchHeight) +
            "\" alt=\"\"> " + name.words + "</li>";
  }
  return html + "</ul>";
}

// Text from this constant goes into the page unescaped. In print each child starts a new page, and
// the pixelated setting keeps the map sharp when the browser resizes it.
constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:1.5em;color:#111;max-width:60em}"
    "h1{font-size:1.5em}h2{font-size:1.25em;border-bottom:1px solid #999;margin-top:2em}"
    "h3{font-size:1em}table{border-collapse:collapse;margin:.5em 0}"
    "th,td{border:1px solid #999;padding:.2em .5em;text-align:left}"
    "td.n{text-align:right}.chart text{font-size:11px;fill:#333}"
    ".charts{display:flex;flex-wrap:wrap;gap:1em}.map{image-rendering:pixelated;max-width:100%;"
    "height:auto;border:1px solid #999}.legend{list-style:none;padding:0;display:flex;gap:1.5em;"
    "flex-wrap:wrap}.legend img{vertical-align:middle}.note{color:#555}"
    "section{break-inside:avoid-page}@media print{section.child{break-before:page}}";

}  // namespace

// Reads the map from the folder game and shows made_from as the source of the answers. Names,
// labels and questions pass through escaped before they enter the page, and text added here must
// do the same.
std::string report_html(const AnswerMerge& merge, const std::string& game,
                        const std::string& made_from) {
  const std::vector<const ChildTally*> children = merge.children();
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Zun's USA Geography: what each child learned</title>\n<style>";
  html += kStyle;
  html += "</style>\n</head>\n<body>\n<h1>Zun's USA Geography: what each child learned</h1>\n";
  html += "<p class=\"note\">" + std::to_string(merge.answers()) + " answer" +
          (merge.answers() == 1 ? "" : "s") + " of " + std::to_string(children.size()) +
          (children.size() == 1 ? " child" : " children") + ", from " + escaped(made_from) +
          ".</p>\n";

  html += "<section class=\"class\">\n<h2>The class</h2>\n";
  // Without children the class map and legend are left out too, and the loop over the children
  // adds nothing, so the page is short but complete.
  if (children.empty()) {
    html += "<p>No answers recorded yet.</p>\n";
  } else {
    html +=
        "<table>\n<tr><th>Child</th><th>Activity</th><th>Rounds</th><th>Last round</th>"
        "<th>Best round</th></tr>\n";
    for (const ClassRow& row : class_table(merge)) {
      html += "<tr><td>" + escaped(row.child) + "</td><td>" + escaped(row.activity) +
              "</td><td class=\"n\">" + std::to_string(row.rounds) + "</td><td class=\"n\">" +
              tally_text(row.last) + "</td><td class=\"n\">" + tally_text(row.best) +
              "</td></tr>\n";
    }
    html += "</table>\n<h3>The states the class named</h3>\n" +
            map_figure(game, merge.class_states(), "the class") + legend() + "\n";
  }
  html += "</section>\n";

  for (const ChildTally* child : children) {
    const std::string name = child_label(*child, merge);
    html +=
        "<section class=\"child\">\n<h2>" + escaped(name) + "</h2>\n<h3>Rounds over time</h3>\n";
    html += "<div class=\"charts\">";
    for (const std::string& label : activities_in_order(*child)) {
      // at throws for a missing key, so activities_in_order must return labels exactly as they
      // stand in activities.
      html += "<figure><figcaption>" + escaped(label) + "</figcaption>" +
              round_chart(label, child->activities.at(label)) + "</figure>";
    }
    // The legend is repeated with each map, so that a child's printed page can be read alone.
    html += "</div>\n<h3>The states " + escaped(name) + " named</h3>\n" +
            map_figure(game, child->states, name) + legend() + "\n";
    const std::vector<MissedRow> missed = most_missed(*child, kMostMissedShown);
    html += "<h3>Missed most often</h3>\n";
    if (missed.empty()) {
      html += "<p>Nothing missed.</p>\n";
    } else {
      html += "<table>\n<tr><th>Activity</th><th>Question</th><th>Missed</th></tr>\n";
      for (const MissedRow& row : missed) {
        html += "<tr><td>" + escaped(row.activity) + "</td><td>" + escaped(row.item) +
                "</td><td class=\"n\">" + std::to_string(row.missed) + " of " +
                std::to_string(row.asked) + "</td></tr>\n";
      }
      html += "</table>\n";
    }
    html += "</section>\n";
  }
  return html + "</body>\n</html>\n";
}

// The position matters only for the striped look; the others are one flat colour.
uint32_t look_colour(StateLook look, int x, int y) {
  switch (look) {
    case StateLook::never_asked:
      return kNeverAskedColour;
    case StateLook::mostly_missed:
      // x + y is constant along a diagonal, so the stripes slant. In row 0, x from 0 to 2 is
      // orange, 3 to 5 white, and 6 to 8 orange again.
      return (x + y) / kStripeWidth % 2 == 0 ? kMissedColour : kWaterColour;
    case StateLook::mixed:
      return kMixedColour;
    case StateLook::mostly_right:
      return kRightColour;
  }
  // Reached only by a value that is none of the named looks.
  return kNeverAskedColour;
}

// Works in four steps: mark borders and water, fill the states and the sea, find the edges of the
// land, and paint that part enlarged. On failure it returns false with the reason in error, and
// map is left as it was.
bool draw_report_map(const std::string& game, const std::vector<Tally>& states, MapPicture& map,
                     std::string& error) {
  const std::string path = (std::filesystem::path(game) / kMapFile).string();
  std::string bytes;
  std::string reason;
  if (!pc::read_host_file(path, pc::kScreenImageHeaderBytes + pc::kScreenMemoryBytes, bytes,
                          reason)) {
    error = "cannot read " + path + ": " + reason;
    return false;
  }
  // The length is tested first, so that reading bytes[0] and later the pixels stays inside the
  // data.
  if (bytes.size() < pc::kScreenImageHeaderBytes + pc::kScreenMemoryBytes ||
      static_cast<uint8_t>(bytes[0]) != pc::kScreenImageKind) {
    error = path + " is not the game's map";
    return false;
  }
  const auto* image = reinterpret_cast<const uint8_t*>(bytes.data()) + pc::kScreenImageHeaderBytes;
  constexpr int kWidth = pc::kScreenWidth, kHeight = pc::kScreenHeight;
  // Each pixel's state (its row of the table), the sea, a border, or water.
  constexpr int kSea = -1, kBorder = -2, kWater = -3, kUnset = -4;
  // One entry for each screen pixel, row by row. The special marks are all negative, so a value
  // from 0 up is always a row of the state table.
  std::vector<int> owner(kWidth * kHeight, kUnset);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int colour = pc::image_pixel(image, x, y);
      // Borders and water are marked before the fills start, because the fills stop at marked
      // pixels. Every other colour stays unset and can be filled.
      if (colour == kMapBorder) owner[static_cast<std::size_t>(y * kWidth + x)] = kBorder;
      if (colour == kMapWater) owner[static_cast<std::size_t>(y * kWidth + x)] = kWater;
    }
  }
  // The quiz's own fills: each state from its point, the sea from the corner.
  const auto fill = [&](int x0, int y0, int value) {
    // A list of pixels still to visit takes the place of recursion, which could go nearly as deep
    // as the screen has pixels.
    std::vector<std::pair<int, int>> todo = {{x0, y0}};
    while (!todo.empty()) {
      // Copied out of the list, because pop_back destroys the element.
      const auto [x, y] = todo.back();
      todo.pop_back();
      // Neighbours are added without a test, so those beyond the edge are dropped here.
      if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
      int& here = owner[static_cast<std::size_t>(y * kWidth + x)];
      // Ends the spread at borders, water and pixels already owned; it also makes a pixel that was
      // listed twice harmless.
      if (here != kUnset) continue;
      here = value;
      todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
  };
  // The first fill to reach a pixel keeps it, and the sea comes last, taking what is still unset
  // and joined to the corner. A start point on a border or on water fills nothing. Pixels no fill
  // reaches stay unset and are painted in the water colour.
  for (int row = 0; row < kStateCount; ++row) fill(kStateRows[row].x, kStateRows[row].y, row);
  fill(0, 0, kSea);

  // The land and its borders, and a margin around them.
  constexpr int kMargin = 4;
  // The limits start inside out, so the first pixel found sets all four; right stays -1 when there
  // is none.
  int left = kWidth, top = kHeight, right = -1, bottom = -1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int who = owner[static_cast<std::size_t>(y * kWidth + x)];
      // Only borders and states count as land here; sea, water and unset pixels are passed over.
      if (who != kBorder && who < 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) {
    error = path + " shows no states";
    return false;
  }
  map.left = std::max(left - kMargin, 0);
  map.top = std::max(top - kMargin, 0);
  // left and top are in screen pixels, while width and height are already enlarged. Land from x 20
  // to 29, away from the screen's edges, gives columns 16 to 33, which is 18 columns times
  // kMapScale.
  map.width = (std::min(right + kMargin, kWidth - 1) - map.left + 1) * kMapScale;
  map.height = (std::min(bottom + kMargin, kHeight - 1) - map.top + 1) * kMapScale;
  map.pixels.assign(static_cast<std::size_t>(map.width * map.height), kWaterColour);
  for (int y = 0; y < map.height; ++y) {
    for (int x = 0; x < map.width; ++x) {
      // Dividing by kMapScale leads back to the screen pixel, so each one becomes a square of
      // kMapScale by kMapScale.
      const int who = owner[static_cast<std::size_t>((map.top + y / kMapScale) * kWidth + map.left +
                                                     x / kMapScale)];
      uint32_t colour = kWaterColour;
      if (who == kBorder) {
        colour = kBorderInk;
      } else if (who >= 0) {
        const std::size_t row = static_cast<std::size_t>(who);
        // A state beyond the end of states is treated as an empty tally, so a short list is
        // allowed. The enlarged x and y keep the stripes at their full fineness.
        colour = look_colour(state_look(row < states.size() ? states[row] : Tally{}), x, y);
      }
      map.pixels[static_cast<std::size_t>(y * map.width + x)] = colour;
    }
  }
  return true;
}

// Returns 0 once the report is saved, and kStatusStopped when none of the given files could be
// used or the report could not be written.
int run_report(const Options& options, const std::string& game, const std::string& play) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const std::string& given : options.report_files) {
    std::error_code ignored;
    // A folder stands for the answers file inside it. A path that does not exist is not a folder,
    // so it goes on as a file and is dealt with by add_file.
    files.push_back(fs::is_directory(given, ignored) ? (fs::path(given) / kAnswersFile).string()
                                                     : given);
  }
  // Must be taken before the play folder's file is added, after which the list is no longer empty.
  const bool own = files.empty();
  if (own) files.push_back((fs::path(play) / kAnswersFile).string());

  AnswerMerge merge;
  bool any_used = false;
  bool all_read = true;
  for (const std::string& file : files) {
    std::string complaint;
    std::error_code ignored;
    // A play folder without answers is no error: a message is printed, and the report is still
    // written, with no children in it.
    if (own && !fs::exists(file, ignored)) {
      std::printf("zungeo: no answers recorded yet in %s\n", file.c_str());
      continue;
    }
    const bool used = merge.add_file(file, complaint);
    any_used = any_used || used;
    if (!used) all_read = false;
    // A complaint is shown even for a file that was used.
    if (!complaint.empty()) std::fprintf(stderr, "zungeo: %s\n", complaint.c_str());
  }
  // One usable file is enough to go on; the others then cost only their complaints.
  if (!own && !any_used && !all_read) {
    std::fprintf(stderr, "zungeo: no report: none of the files given holds answers\n");
    return kStatusStopped;
  }

  std::string made_from;
  for (const std::string& file : files) made_from += (made_from.empty() ? "" : ", ") + file;
  const std::string folder = options.out_dir.empty() ? play : options.out_dir;
  std::error_code failed;
  // The error is not looked at here, because without the folder the save below fails and prints
  // the reason.
  fs::create_directories(folder, failed);
  const std::string path = (fs::path(folder) / kReportFile).string();
  if (!pc::save_whole_file(path, report_html(merge, game, made_from))) {
    // The reason is taken from errno, so nothing that could change it may come between the failed
    // save and this call.
    std::fprintf(stderr, "zungeo: cannot write the report %s: %s\n", path.c_str(),
                 pc::file_error_text(errno).c_str());
    return kStatusStopped;
  }
  std::printf("zungeo: the report is in %s\n", path.c_str());
  return 0;
}

}  // namespace driver
