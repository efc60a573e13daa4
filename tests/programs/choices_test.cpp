// docs/choices.md names each choice by an id, which code and tests cite as
// "choices:" and the id in brackets: the ids are unique, and every citation
// names one of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = ZUN_SOURCE_DIR;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each id with the number of choices that carry it.
std::map<std::string, int> choice_ids(const std::string& text, std::string& unnamed) {
  std::map<std::string, int> ids;
  const std::regex named(R"(^- \[([a-z0-9]+(-[a-z0-9]+)*)\] )");
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // The opening's bold bullets say what the system keeps; they are no choices.
    if (line.rfind("- ", 0) != 0 || line.rfind("- **", 0) == 0) continue;
    std::smatch match;
    if (std::regex_search(line, match, named)) {
      ++ids[match[1]];
    } else if (unnamed.empty()) {
      unnamed = line.substr(0, 60);
    }
  }
  return ids;
}

bool is_source(const fs::path& path) {
  static const std::set<std::string> kinds = {".cpp", ".h",   ".inc", ".js",   ".mjs",
                                              ".sh",  ".txt", ".md",  ".cmake"};
  return kinds.count(path.extension().string()) == 1 || path.filename() == "CMakeLists.txt";
}

// Build folders, the repository's own and installed packages hold no citations.
bool skipped_folder(const fs::path& path) {
  const std::string name = path.filename().string();
  return name.rfind("build", 0) == 0 || name.rfind('.', 0) == 0 || name == "node_modules";
}

}  // namespace

TEST(Choices, EveryChoiceHasAnIdOfItsOwnAndEveryCitationNamesOne) {
  const std::string choices = read_text(kSource / "docs" / "choices.md");
  ASSERT_FALSE(choices.empty()) << "no docs/choices.md in " << kSource;
  std::string unnamed;
  const std::map<std::string, int> ids = choice_ids(choices, unnamed);
  EXPECT_EQ(unnamed, "") << "a choice without an id";
  EXPECT_GT(ids.size(), 100u);
  for (const auto& [id, count] : ids) EXPECT_EQ(count, 1) << "[" << id << "] is given twice";

  // A plain search rather than a regular expression: this reads every source
  // file. Written in two, the words are no citation in this file.
  const std::string cited = std::string("choices: ") + "[";
  int citations = 0;
  for (auto it = fs::recursive_directory_iterator(kSource);
       it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && skipped_folder(it->path())) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || !is_source(it->path())) continue;
    const std::string text = read_text(it->path());
    for (std::size_t at = text.find(cited); at != std::string::npos; at = text.find(cited, at)) {
      at += cited.size();
      const std::size_t close = text.find(']', at);
      if (close == std::string::npos) break;
      const std::string id = text.substr(at, close - at);
      at = close + 1;
      ++citations;
      EXPECT_EQ(ids.count(id), 1u) << fs::relative(it->path(), kSource).string() << " cites [" << id
                                   << "], which docs/choices.md does not give";
    }
  }
  EXPECT_GT(citations, 0) << "no citations found under " << kSource;
}
