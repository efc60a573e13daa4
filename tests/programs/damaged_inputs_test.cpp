// Missing, damaged and unwritable files against the real programs, headless:
// each case says how the program must end and the one line the player must
// see, and that nothing the player had is lost.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/programs/program_runner.h"

namespace program_tests {
namespace {

namespace fs = std::filesystem;

// What a case does to its folder before the run.
using Damage = std::function<void(const ScratchFolder&)>;

// Negative, so it can't be mistaken for a real length: 0 is a length the cases use, and it means
// an empty file.
constexpr long kHalf = -1;

// The factories below only build the damage; run_case applies it later, once the folder is filled.
// The lambda therefore holds its own copy of the name, because the caller's string may be gone by
// then. fs::remove does not mind a path with no file.
Damage removed(const std::string& name) {
  return [name](const ScratchFolder& folder) { fs::remove(dos_file(folder, name)); };
}

// The file cut to `length` bytes (kHalf: half of it).
Damage cut(const std::string& name, long length) {
  return [name, length](const ScratchFolder& folder) {
    // file_size throws when there is no file, so a case that names a file wrongly fails here
    // instead of passing with nothing cut.
    const fs::path path = dos_file(folder, name);
    const auto size = static_cast<long>(fs::file_size(path));
    // Half is an integer division, so a file of 9 bytes keeps 4. A length beyond the file's size
    // would make it grow with zero bytes, so the lengths given must be shorter than the file.
    fs::resize_file(path, length == kHalf ? size / 2 : length);
  };
}

// The old file is removed by the path dos_file gives and the new one is written under `name` as
// spelled here. Should those two paths differ, the undamaged file still does not stay beside the
// damaged one.
Damage replaced(const std::string& name, const std::string& bytes) {
  return [name, bytes](const ScratchFolder& folder) {
    fs::remove(dos_file(folder, name));
    folder.write(name, bytes);
  };
}

Damage appended(const std::string& name, const std::string& bytes) {
  return [name, bytes](const ScratchFolder& folder) {
    // The argument is evaluated before write starts, so the old content is read whole before the
    // file is written anew.
    folder.write(name, read_dos(folder, name) + bytes);
  };
}

// A folder of the player's in place of the file, with something in it.
Damage folder_instead(const std::string& name) {
  // The file inside matters twice: a plain remove or rmdir fails on a folder that is not empty,
  // and keep.txt stands for something the player would lose. empty_folder_instead covers the other
  // half, a folder that such a call would delete.
  return [name](const ScratchFolder& folder) {
    fs::remove(dos_file(folder, name));
    fs::create_directory(folder / name);
    folder.write(name + "/keep.txt", "mine");
  };
}

Damage empty_folder_instead(const std::string& name) {
  return [name](const ScratchFolder& folder) {
    fs::remove(dos_file(folder, name));
    fs::create_directory(folder / name);
  };
}

// A link of that name to a file of someone else's.
Damage link_instead(const std::string& name) {
  // The text "theirs" is the witness: a program that writes through the link changes theirs.txt,
  // and LinksAndPipesInThePlayFolder reads it back after the run.
  return [name](const ScratchFolder& folder) {
    fs::remove(dos_file(folder, name));
    folder.write("theirs.txt", "theirs");
    fs::create_symlink(folder / "theirs.txt", folder / name);
  };
}

// A named pipe of that name, which nobody ever writes to.
Damage pipe_instead(const std::string& name) {
  // An ordinary open for reading waits on a named pipe until somebody opens it for writing. A
  // program that does not look at the file type first would therefore hang here, not fail.
  return [name](const ScratchFolder& folder) {
    // mkfifo does not replace an existing file, so the name has to be free first.
    fs::remove(dos_file(folder, name));
    ::mkfifo((folder / name).c_str(), 0666);
  };
}

// In the child: the program plays on a small memory disk of its own mount
// namespace that holds a copy of its folder and is full.
bool play_on_a_full_disk() {
  // Returning false means the machine could not provide the disk. The run then ends with
  // kChildSetupFailed, which expect_case takes as a skipped case and not as a failed one.
  const fs::path folder = fs::current_path();
  const fs::path disk = folder / "disk";
  std::error_code failed;
  fs::create_directory(disk, failed);
  // The order counts. unshare gives the child its own mount table, and marking every mount in it
  // private keeps later mounts from spreading back to the machine's own table. Only then is the
  // memory disk mounted. unshare and mount need privileges that many machines withhold.
  if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
      ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
    return false;
  // The copies are made after the mount, so they land on the memory disk and not in the folder
  // beneath it. The walk does not go into subfolders, and the mount point itself is passed over
  // because it is not a regular file.
  for (const auto& entry : fs::directory_iterator(folder, failed))
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), disk / entry.path().filename(), failed);
  if (failed) return false;
  // Filling starts only when the game's files are in place, as they would no longer fit
  // afterwards. Blocks are written until one comes up short, which is how the full disk shows
  // itself.
  std::FILE* filler = std::fopen((disk / "filler").c_str(), "wb");
  if (!filler) return false;
  static const char block[512] = {};
  while (std::fwrite(block, 1, sizeof block, filler) == sizeof block) {
  }
  std::fclose(filler);
  // The current folder so far is still the scratch folder, which has room. Without this step the
  // program would play there and never meet the full disk.
  return ::chdir(disk.c_str()) == 0;
}

// The line break in the middle keeps an unfinished last line of the transcript from running into
// the first line of standard error, which would make one line out of two for has_line_with.
std::string text_of(const RunResult& run) { return run.out + "\n" + run.err; }

// The one line holding `part`, so a message is never spread over lines.
bool has_line_with(const RunResult& run, const std::string& part) {
  for (const std::string& line : lines_of(text_of(run)))
    if (contains(line, part)) return true;
  return false;
}

// The two names and then the number of the menu item, one to a line with CR LF ends. The damaged
// variants below leave out or spoil one of these three lines.
const std::string kOutDat = "Ann\r\nLee\r\n1\r\n";
// Thirty letters, the alphabet and four more. Its start is in order, so the first 11 letters are
// easy to look for where a name should have been shortened.
const std::string kThirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD";
// The length is given because the bytes hold zeros: built from the bare literal, the string would
// end at the first zero byte and be empty.
const std::string kGarbage = std::string("\0\xff\x01\x80zz\0\r\n\xfe\x1b[2J\r\n", 14);

// How each program is run when nothing is damaged, and how it then ends.
struct ProgramRun {
  // The expected exit code belongs to the undamaged run. A Case carries its own code, since damage
  // often changes how the program ends.
  std::string program;
  std::vector<std::string> args;
  std::string keys;
  int exit_code;
};

// The first run of the menu through the title, the names and the doorbell
// to the goodbye; the goodbye is code 8.
const ProgramRun kFirstRun = {"geomenu", {}, "Ann{enter}Lee{enter}x{wait 20}{up}{enter}", 8};
// A return run past the certificate, no printout, then the goodbye.
const ProgramRun kReturnRun = {"geomenu", {"x"}, "kn{up}{enter}", 8};
// Takes the way through the printout, so it serves the cases that need one: the missing
// zun_cpt.cpr and the printers that cannot be written.
const ProgramRun kReturnRunPrinting = {"geomenu", {"x"}, "kyYk{wait 5}kk{up}{enter}", 8};
const ProgramRun kStates = {"zunstate", {}, "n{enter}1{enter}x{enter}{esc}{enter}", 0};
const ProgramRun kLandmarks = {"landmark", {}, "3{enter}a{esc}", 0};
const ProgramRun kTerms = {"lexor", {}, "{esc}", 0};
const ProgramRun kTimeline = {"chronal", {}, "{esc}", 0};
const ProgramRun kYourLife = {"mybio", {}, "Ohio{enter}{esc}{enter}", 0};
// Copies of the runs above. Constants of one source file are set up in the order they are written,
// so this list has to stay below them.
const std::vector<ProgramRun> kQuizzes = {kStates, kLandmarks, kTerms, kTimeline, kYourLife};

struct Case {
  std::string what;  // what is damaged
  ProgramRun run;
  Damage damage;
  int exit_code;
  std::string says;  // a line the player sees (transcript or standard error); "" for none
  // Runs in the child before the program does. Left empty in most cases; expect_case accepts a
  // skipped case only when one is set.
  ChildSetup setup = {};
};

// Runs one case in a folder holding every data file, out.dat and in.dat.
RunResult run_case(const Case& c, const ScratchFolder& folder) {
  // The damage comes last because it works on files that must already be there: cut needs a size
  // to halve and appended needs bytes to add to.
  folder.copy_game_data();
  folder.write("out.dat", kOutDat);
  // Only a menu run with arguments is a return from an activity, so only that one finds results
  // waiting. The activities write in.dat themselves.
  if (c.run.program == "geomenu" && !c.run.args.empty()) folder.write("in.dat", " 7 \r\n 10 \r\n");
  // The damage may be empty, as for a full disk, where the child's setup does the harm, or for an
  // undamaged run used as a yardstick.
  if (c.damage) c.damage(folder);
  // The clock is fixed so that a program gets the same time on each run. OddNamesInOutDatStillPlay
  // relies on this when it compares the in.dat of two separate runs.
  return run_headless(c.run.program, folder, c.run.args, c.run.keys, {{"ZUN_CLOCK", "09:30:00"}},
                      c.setup);
}

void expect_case(const Case& c, const RunResult& run) {
  SCOPED_TRACE(c.what + " for " + c.run.program);
  // A note and a return pass over this one case and let the rest of the table count; GTEST_SKIP
  // would mark the whole test as skipped.
  if (c.setup && run.exit_code == kChildSetupFailed) {
    std::printf("%s for %s: skipped, the machine does not allow it\n", c.what.c_str(),
                c.run.program.c_str());
    return;
  }
  EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
  if (!c.says.empty()) {
    EXPECT_TRUE(has_line_with(run, c.says)) << run.out << run.err;
  }
  EXPECT_FALSE(left_hook_in_place(run)) << run.err;
}

void run_table(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // A fresh folder for each case, so no damage or written file carries over to the next one.
    ScratchFolder folder;
    expect_case(c, run_case(c, folder));
  }
}

// The pictures the first run needs, each of which is removed and cut in turn. chrset.cpr is also
// in the list for the return run, because both runs load it.
const std::vector<std::string> kFirstRunPictures = {"zun_shp1.cpr", "zun_shp2.cpr", "zun_shp3.cpr",
                                                    "zun_shp4.cpr", "zun_hse.cpr",  "zun_door.cpr",
                                                    "zun_dor2.cpr", "zun_ins.cpr",  "chrset.cpr"};
const std::vector<std::string> kReturnRunPictures = {"zun_cert.cpr", "chrset.cpr"};

// The goodbye ends the menu with 8, so an exit code of 0 shows that it stopped early, at the
// picture it could not read.
TEST(DamagedInputs, MissingPicturesAreNamedAndTheMenuEndsWithZero) {
  std::vector<Case> cases;
  for (const std::string& name : kFirstRunPictures)
    cases.push_back({name + " missing", kFirstRun, removed(name), 0,
                     "Error: cannot read picture file " + name});
  for (const std::string& name : kReturnRunPictures)
    cases.push_back({name + " missing", kReturnRun, removed(name), 0,
                     "Error: cannot read picture file " + name});
  cases.push_back({"zun_cpt.cpr missing", kReturnRunPrinting, removed("zun_cpt.cpr"), 0,
                   "Error: cannot read picture file zun_cpt.cpr"});
  cases.push_back({"zun_shp2.cpr a folder", kFirstRun, folder_instead("zun_shp2.cpr"), 0,
                   "Error: cannot read picture file zun_shp2.cpr"});
  cases.push_back({"zun_ins.cpr over 64 KB", kFirstRun,
                   replaced("zun_ins.cpr", std::string(70000, '\0')), 0,
                   "Error: picture file zun_ins.cpr is longer than 65535 bytes"});
  run_table(cases);
}

// A cut or damaged code stream draws what it holds and the game goes on.
TEST(DamagedInputs, CutAndDamagedPicturesNeverStopTheGame) {
  std::vector<Case> cases;
  // Nine pictures at four lengths give 36 cases: an empty file, a single byte, seven bytes and
  // half the file. All must still reach the goodbye with code 8.
  for (const std::string& name : kFirstRunPictures)
    for (long length : {0L, 1L, 7L, kHalf})
      cases.push_back(
          {name + " cut at " + std::to_string(length), kFirstRun, cut(name, length), 8, ""});
  for (long length : {0L, 1L, 7L, kHalf})
    cases.push_back({"zun_cert.cpr cut at " + std::to_string(length), kReturnRun,
                     cut("zun_cert.cpr", length), 8, ""});
  const std::string kIllegal = "UNCOMPRESS: Illegal data format count = 0";
  const std::vector<std::pair<std::string, std::string>> streams = {
      {"code 1", std::string("\x20\x55", 2)},
      {"code 7", std::string("\xe0\x55", 2)},
  };
  // An illegal code is reported and yet does not end the game: the message must appear and the
  // exit code is still the goodbye's 8.
  for (const auto& [what, bytes] : streams)
    cases.push_back({"illegal " + what, kFirstRun, replaced("zun_shp2.cpr", bytes), 8, kIllegal});
  // Lengths are spelled out because some of these streams contain zero bytes, which would end a
  // plain literal early.
  const std::vector<std::pair<std::string, std::string>> cut_streams = {
      {"repeat count 0", std::string("\x81\x00\x55\x81\x00\x55\x00", 7)},
      {"word repeat count 0", std::string("\xa2\x00\x00\x55\xaa\x00", 6)},
      {"literal past the end", std::string("\x40\xff\x55\x55\x55", 5)},
      {"word literal past the end", std::string("\x60\xff\xff\x55", 4)},
      {"repeat past the picture", std::string("\xa1\xff\xff\x55\xa1\xff\xff\xaa", 8)},
      {"repeat without its pattern", std::string("\x84\x10\x55", 3)},
      {"no end code", std::string("\xc3\x11\x22\x33", 4)},
  };
  // Each of the seven streams is tried in three places, 21 cases in all: as a title picture, as
  // the font and, on the return run, as the certificate.
  for (const auto& [what, bytes] : cut_streams) {
    cases.push_back({what, kFirstRun, replaced("zun_shp2.cpr", bytes), 8, ""});
    cases.push_back({what + " in the font", kFirstRun, replaced("chrset.cpr", bytes), 8, ""});
    cases.push_back(
        {what + " in the certificate", kReturnRun, replaced("zun_cert.cpr", bytes), 8, ""});
  }
  run_table(cases);
}

TEST(DamagedInputs, OutDatDamagedForTheMenu) {
  // The two name lines are what the menu can't do without: with no file, an empty one or a single
  // line it ends with 0 and says so. A missing, wordy or too large item number, overlong names and
  // garbage all go on to the goodbye, code 8.
  run_table({
      {"out.dat missing", kReturnRun, removed("out.dat"), 0,
       "Error: cannot open data file out.dat"},
      {"out.dat a folder", kReturnRun, folder_instead("out.dat"), 0,
       "Error: cannot open data file out.dat"},
      {"out.dat empty", kReturnRun, replaced("out.dat", ""), 0,
       "Error: no names in data file out.dat"},
      {"out.dat one line", kReturnRun, replaced("out.dat", "Ann\r\n"), 0,
       "Error: no names in data file out.dat"},
      {"out.dat names of 30 letters", kReturnRun,
       replaced("out.dat", kThirty + "\r\n" + kThirty + "\r\n1\r\n"), 8, ""},
      {"out.dat binary garbage", kReturnRun, replaced("out.dat", kGarbage), 8, ""},
      {"out.dat without the item number", kReturnRun, replaced("out.dat", "Ann\r\nLee\r\n"), 8, ""},
      {"out.dat with a word for the item", kReturnRun,
       replaced("out.dat", "Ann\r\nLee\r\nStates\r\n"), 8, ""},
      {"out.dat item beyond 16 bits", kReturnRun, replaced("out.dat", "Ann\r\nLee\r\n99999\r\n"), 8,
       ""},
  });
}

TEST(DamagedInputs, InDatDamagedForTheMenu) {
  // Only the missing file stops the menu; whatever an existing in.dat holds, it goes on to the
  // goodbye. The expected message has no space after "Error:", unlike the one for out.dat, and is
  // matched exactly as printed.
  run_table({
      {"in.dat missing", kReturnRun, removed("in.dat"), 0,
       "Error:cannot open input data file in.dat"},
      {"in.dat empty", kReturnRun, replaced("in.dat", ""), 8, ""},
      {"in.dat one number", kReturnRun, replaced("in.dat", " 7 \r\n"), 8, ""},
      {"in.dat words", kReturnRun, replaced("in.dat", "seven\r\nten\r\n"), 8, ""},
      {"in.dat beyond 16 bits", kReturnRun, replaced("in.dat", " 99999 \r\n -99999 \r\n"), 8, ""},
      {"in.dat binary garbage", kReturnRun, replaced("in.dat", kGarbage), 8, ""},
  });
}

// A damaged in.dat shows the certificate of the numbers it stands for.
TEST(DamagedInputs, InDatDamagedShowsTheNumbersItStandsFor) {
  // Each damaged text stands beside a good one that must give the same certificate. A missing
  // second number counts as 0, a word counts as 0, and numbers out of range go to the nearest
  // 16-bit limit: 99999 becomes 32767 and -99999 becomes -32768.
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {" 7 \r\n", " 7 \r\n 0 \r\n"},
      {"seven\r\nten\r\n", " 0 \r\n 0 \r\n"},
      {" 99999 \r\n -99999 \r\n", " 32767 \r\n -32768 \r\n"},
  };
  // Plays a whole return run on the given in.dat and hands back the bytes of the screen dumped at
  // its start. They are read before the lambda ends, because the folder is a local of the lambda.
  auto certificate = [](const std::string& in_dat) {
    ScratchFolder folder;
    const ProgramRun shown = {"geomenu", {"x"}, "{dump screen}kn{up}{enter}", 8};
    const Case c = {"in.dat " + in_dat, shown, replaced("in.dat", in_dat), 8, ""};
    expect_case(c, run_case(c, folder));
    return folder.read("screen");
  };
  for (const auto& [damaged, meant] : pairs) {
    SCOPED_TRACE(damaged);
    const std::string screen = certificate(damaged);
    // Two dumps that both failed would be empty and compare equal, so an empty one has to fail
    // first.
    ASSERT_FALSE(screen.empty());
    // Compared with == inside EXPECT_TRUE, since EXPECT_EQ would print both binary screens on a
    // mismatch.
    EXPECT_TRUE(screen == certificate(meant)) << "the certificates differ";
  }
}

// The menu writes out.dat before an activity; one it cannot write is said,
// and the player's own folder of that name is left alone.
TEST(DamagedInputs, OutDatTheMenuCannotWrite) {
  // An activity program beside the menu, so the hand-off writes out.dat.
  const ProgramRun to_states = {"geomenu", {}, "Ann{enter}Lee{enter}x{wait 20}{down}{enter}", 0};
  const Case cases[] = {
      {"out.dat a folder", to_states, folder_instead("out.dat"), 0,
       "Error: Cannot open data file out.dat"},
      {"out.dat an empty folder", to_states, empty_folder_instead("out.dat"), 0,
       "Error: Cannot open data file out.dat"},
  };
  // Written out instead of calling run_table, which drops each folder before anyone can look into
  // it. Here the player's folder must still stand after the run, including the empty one that a
  // plain remove would take away.
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.write("zunstate", "");
    expect_case(c, run_case(c, folder));
    EXPECT_TRUE(fs::is_directory(folder / "out.dat")) << c.what;
  }
}

TEST(DamagedInputs, OutDatDamagedForTheActivities) {
  std::vector<Case> cases;
  // The activities are stricter than the menu in how they end: 1 instead of 0. A file with one
  // name gives the same message as an empty one, because both run out while the names are being
  // read.
  for (const ProgramRun& quiz : kQuizzes) {
    cases.push_back(
        {"out.dat missing", quiz, removed("out.dat"), 1, "Error: file not found: OUT.DAT"});
    cases.push_back(
        {"out.dat empty", quiz, replaced("out.dat", ""), 1, "Error: input past end: OUT.DAT"});
    cases.push_back({"out.dat one line", quiz, replaced("out.dat", "Ann\r\n"), 1,
                     "Error: input past end: OUT.DAT"});
  }
  run_table(cases);
}

// Names the activities can still read give the same round as good ones.
TEST(DamagedInputs, OddNamesInOutDatStillPlay) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"names of 30 letters", kThirty + "\r\n" + kThirty + "\r\n1\r\n"},
      {"binary garbage", kGarbage},
      {"no item number", "Ann\r\nLee\r\n"},
  };
  for (const ProgramRun& quiz : kQuizzes) {
    ScratchFolder good;
    // A run on the good out.dat with the same keys and clock gives the in.dat that the odd files
    // must reproduce. Names have no say in the result.
    run_case({"nothing", quiz, nullptr, 0, ""}, good);
    const std::string in_dat = read_dos(good, "in.dat");
    for (const auto& [what, bytes] : files) {
      ScratchFolder folder;
      const Case c = {"out.dat " + what, quiz, replaced("out.dat", bytes), 0, ""};
      const RunResult run = run_case(c, folder);
      expect_case(c, run);
      // Names are shortened for display, so even the first 11 of the 30 letters must not turn up
      // in one piece.
      EXPECT_FALSE(contains(run.out, kThirty.substr(0, 11))) << c.run.program << ": " << run.out;
      EXPECT_EQ(read_dos(folder, "in.dat"), in_dat) << c.run.program;
    }
  }
}

TEST(DamagedInputs, InDatTheActivitiesCannotWrite) {
  std::vector<Case> cases;
  for (const ProgramRun& quiz : kQuizzes) {
    cases.push_back({"in.dat a folder", quiz, folder_instead("IN.DAT"), 1,
                     "Error: cannot create file: IN.DAT"});
    // No damage to the files here; the child's setup supplies the full disk. The message differs
    // from the neighbouring cases because the file can still be created and it is the writing that
    // fails.
    cases.push_back({"in.dat on a full disk", quiz, nullptr, 1, "Error: cannot write file: IN.DAT",
                     play_on_a_full_disk});
    cases.push_back({"in.dat a named pipe", quiz, pipe_instead("IN.DAT"), 1,
                     "Error: cannot create file: IN.DAT"});
  }
  run_table(cases);
}

// Whoever else can write a shared play folder can put a link or a named
// pipe where a player's file goes: the link is replaced, never written
// through, and a pipe is refused at once instead of hanging the game.
TEST(DamagedInputs, LinksAndPipesInThePlayFolder) {
  std::vector<Case> cases;
  for (const ProgramRun& quiz : kQuizzes) {
    cases.push_back({"in.dat a link", quiz, link_instead("IN.DAT"), 0, ""});
    cases.push_back({"out.dat a named pipe", quiz, pipe_instead("out.dat"), 1,
                     "Error: file not found: OUT.DAT"});
  }
  cases.push_back({"out.dat a named pipe", kReturnRun, pipe_instead("out.dat"), 0,
                   "Error: cannot open data file out.dat"});
  cases.push_back({"in.dat a named pipe", kReturnRun, pipe_instead("in.dat"), 0,
                   "Error:cannot open input data file in.dat"});
  for (const Case& c : cases) {
    ScratchFolder folder;
    expect_case(c, run_case(c, folder));
    // Three things together show that the link was replaced: the other file still has its text,
    // in.dat is no longer a link, and it holds the lines of a finished activity.
    if (c.what == "in.dat a link") {
      EXPECT_EQ(folder.read("theirs.txt"), "theirs") << c.run.program;
      EXPECT_FALSE(fs::is_symlink(dos_file(folder, "in.dat"))) << c.run.program;
      EXPECT_TRUE(contains(read_dos(folder, "in.dat"), "\r\n")) << c.run.program;
    }
  }
}

TEST(DamagedInputs, LandmarkDataDamaged) {
  // The message counts the numbers from 1 in reading order: in "cat,20480,0" the first is at
  // fault, in "52,99999,0" and "52,,0" the second. An empty field is refused as well and does not
  // count as 0.
  const std::string kNotANumber = "is not a whole number from -32768 to 32767: ZUNDATA.DAT";
  std::vector<Case> cases = {
      {"ZUNDATA.DAT missing", kLandmarks, removed("ZUNDATA.DAT"), 1,
       "Error: file not found: ZUNDATA.DAT"},
      {"ZUNDATA.DAT a folder", kLandmarks, folder_instead("ZUNDATA.DAT"), 1,
       "Error: file not found: ZUNDATA.DAT"},
      {"ZUNDATA.DAT with a word", kLandmarks, replaced("ZUNDATA.DAT", "cat,20480,0\r\n"), 1,
       "number 1 " + kNotANumber},
      {"ZUNDATA.DAT beyond 16 bits", kLandmarks, replaced("ZUNDATA.DAT", "52,99999,0\r\n"), 1,
       "number 2 " + kNotANumber},
      {"ZUNDATA.DAT an empty field", kLandmarks, replaced("ZUNDATA.DAT", "52,,0\r\n"), 1,
       "number 2 " + kNotANumber},
      // The numbers it needs come first; what follows them is never read.
      {"ZUNDATA.DAT long", kLandmarks, appended("ZUNDATA.DAT", "\r\n1,2,3,cat\r\n"), 0, ""},
  };
  for (long length : {0L, 1L, 7L, kHalf})
    cases.push_back({"ZUNDATA.DAT cut at " + std::to_string(length), kLandmarks,
                     cut("ZUNDATA.DAT", length), 1, "Error: input past end: ZUNDATA.DAT"});
  run_table(cases);
}

TEST(DamagedInputs, StatesMapDamaged) {
  std::vector<Case> cases;
  // Both activities draw the map from outline.PIC, so both are tried: once without the file and
  // four times with it cut, ten cases in all.
  for (const ProgramRun& quiz : {kStates, kYourLife}) {
    cases.push_back({"outline.PIC missing", quiz, removed("outline.PIC"), 1,
                     "Error: file not found: outline.PIC"});
    for (long length : {0L, 1L, 7L, kHalf})
      cases.push_back({"outline.PIC cut at " + std::to_string(length), quiz,
                       cut("outline.PIC", length), 1, "Error: file too short: outline.PIC"});
  }
  run_table(cases);
}

// The printer's destination: a folder, a full device, a disk that fills up.
TEST(DamagedInputs, PrinterThatCannotBeWritten) {
  const std::string kNotReady = "Printer not ready: the printout could not be saved.";
  // One way for a printout to fail. `destination` may also prepare the folder, for example by
  // putting a file where the pages' folder should go.
  struct Printer {
    const char* what;
    std::function<std::string(const ScratchFolder&)> destination;  // ZUN_PRINTER; "" for pages
    long file_limit;                                               // bytes; 0 for none
    const char* says;
  };
  const Printer printers[] = {
      {"a folder",
       [](const ScratchFolder& f) {
         fs::create_directory(f / "printouts");
         return (f / "printouts").string();
       },
       0, kNotReady.c_str()},
      {"/dev/full", [](const ScratchFolder&) { return std::string("/dev/full"); }, 0,
       kNotReady.c_str()},
      {"printouts a file",
       [](const ScratchFolder& f) {
         f.write("printouts", "mine");
         return std::string();
       },
       0, kNotReady.c_str()},
      {"raw bytes past a full disk",
       [](const ScratchFolder& f) { return (f / "printer.prn").string(); }, 16 * 1024,
       kNotReady.c_str()},
      // The raw bytes fit, the page does not.
      {"page past a full disk", [](const ScratchFolder&) { return std::string(); }, 100 * 1024,
       "zun: the printout could not be saved: cannot write printouts/"},
  };
  for (const Printer& printer : printers) {
    SCOPED_TRACE(printer.what);
    ScratchFolder folder;
    folder.copy_game_data();
    folder.write("out.dat", kOutDat);
    folder.write("in.dat", " 7 \r\n 10 \r\n");
    // Called before the run because it sets up the obstacle as well as naming the destination. An
    // empty answer leaves ZUN_PRINTER unset, and the printout then goes to pages in printouts.
    const std::string destination = printer.destination(folder);
    std::map<std::string, std::string> env = {{"ZUN_CLOCK", "09:30:00"}};
    if (!destination.empty()) env["ZUN_PRINTER"] = destination;
    const long limit = printer.file_limit;
    const RunResult run = run_headless(
        "geomenu", folder, kReturnRunPrinting.args, kReturnRunPrinting.keys, env, [limit] {
          if (limit == 0) return true;
          // Writing past the file size limit raises SIGXFSZ, which by default kills the process.
          // With the signal ignored the write fails with an error instead, just as a full disk
          // would make it. The limit and the ignored signal both stay in force across an exec.
          std::signal(SIGXFSZ, SIG_IGN);
          const rlimit bytes = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
          return ::setrlimit(RLIMIT_FSIZE, &bytes) == 0;
        });
    // A failed printout does not end the game: the menu still reaches its goodbye.
    EXPECT_EQ(run.exit_code, 8) << run.out << run.err;
    EXPECT_TRUE(has_line_with(run, printer.says)) << run.out << run.err;
    if (fs::is_regular_file(folder / "printouts")) {
      EXPECT_EQ(folder.read("printouts"), "mine");
    }
    // No cut page passes for a printout.
    if (fs::is_directory(folder / "printouts"))
      for (const auto& entry : fs::directory_iterator(folder / "printouts"))
        if (entry.path().extension() == ".pdf") {
          const std::string pdf = folder.read("printouts/" + entry.path().filename().string());
          // A complete PDF has its %%EOF marker at the very end, so the last 32 bytes are enough
          // to look at. For a shorter file the start is set to 0, since the unsigned subtraction
          // would otherwise wrap round to a huge position.
          EXPECT_TRUE(contains(pdf.substr(pdf.size() > 32 ? pdf.size() - 32 : 0), "%%EOF"))
              << entry.path();
        }
  }
}

// The driver: a game folder it cannot write, a play folder it cannot use, a
// printer it cannot write to and a disk that fills up.
class DamagedDriver : public ::testing::Test {
 protected:
  // The keys go through a file named by --keys, and the runner's own key argument stays empty.
  // XDG_DATA_HOME points to a scratch folder, so a run that falls back on the player's data folder
  // does not touch the real one of whoever runs the tests.
  RunResult play(const std::string& keys, std::vector<std::string> args,
                 const ChildSetup& setup = {}) const {
    work_.write("keys.txt", keys);
    args.insert(args.begin(), {"--headless", "--keys", (work_ / "keys.txt").string()});
    return run_headless("zungeo", work_, args, "",
                        {{"ZUN_CLOCK", "09:30:00"}, {"XDG_DATA_HOME", data_.path().string()}},
                        setup);
  }
  std::vector<std::string> in_play() const { return {"--dir", play_.path().string()}; }
  ScratchFolder work_;  // the current folder
  ScratchFolder play_;  // the play folder given with --dir
  ScratchFolder data_;  // XDG_DATA_HOME
};

// Names, Terms ended at once, the certificate and the goodbye.
const std::string kTermsCycle = "Ann{enter}Lee{enter}x{enter}{esc}kn{up}{enter}";
// The same with a printout on an Epson.
const std::string kTermsCyclePrinting =
    "Ann{enter}Lee{enter}x{enter}{esc}kyYk{wait 5}kk{up}{enter}";

// A mount of this child's own, gone when it ends: `path` read-only, or a
// small memory disk there that is full already.
bool private_mount(const std::string& path, bool full_disk) {
  // As in play_on_a_full_disk, false means that the machine does not allow it; the tests below
  // turn that into a skip. The mount table is unshared and made private before anything is
  // mounted, so the machine's own folders stay as they are.
  if (::unshare(CLONE_NEWNS) != 0) return false;
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (full_disk) {
    if (::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
    std::FILE* filler = std::fopen((path + "/filler").c_str(), "wb");
    if (!filler) return false;
    static const char block[4096] = {};
    while (std::fwrite(block, 1, sizeof block, filler) == sizeof block) {
    }
    std::fclose(filler);
    return true;
  }
  // Linux needs two steps for a read-only bind mount: the first call ignores the read-only flag,
  // and only the remount applies it, to this mount alone. Permission bits would not do in its
  // place, as root, who may make mounts, is not held back by them.
  return ::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         ::mount(nullptr, path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

TEST_F(DamagedDriver, AGameFolderItCannotWritePlaysInThePlayersFolder) {
  // No --dir here, so the driver chooses the play folder itself. The mount makes the game folder
  // read-only in the child only.
  const RunResult run = play(kTermsCycle, {}, [] { return private_mount(ZUN_GAME_DIR, false); });
  if (run.exit_code == kChildSetupFailed) GTEST_SKIP() << "no private read-only mount here";
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(data_.exists("zun-geography/out.dat"));
  // The activity is left with Esc at once, so its row has 0 right of 0 asked.
  EXPECT_TRUE(contains(data_.read("zun-geography/results.csv"), "Ann,Lee,Terms,0,0"));
}

TEST_F(DamagedDriver, APlayFolderItCannotUseIsSaid) {
  work_.write("a-file", "mine");
  const RunResult not_folder = play(kTermsCycle, {"--dir", (work_ / "a-file").string()});
  EXPECT_EQ(not_folder.exit_code, 1) << not_folder.err;
  EXPECT_TRUE(has_line_with(not_folder, "zungeo: the play folder ")) << not_folder.err;
  EXPECT_TRUE(has_line_with(not_folder, "a-file is not a folder")) << not_folder.err;
  // The file standing where the play folder should be must come through untouched.
  EXPECT_EQ(work_.read("a-file"), "mine");

  const RunResult read_only =
      play(kTermsCycle, in_play(), [this] { return private_mount(play_.path().string(), false); });
  if (read_only.exit_code == kChildSetupFailed) GTEST_SKIP() << "no private read-only mount here";
  EXPECT_EQ(read_only.exit_code, 1) << read_only.err;
  EXPECT_TRUE(has_line_with(read_only, "zungeo: cannot write in the play folder")) << read_only.err;
}

TEST_F(DamagedDriver, APrinterItCannotWriteToIsSaidOnScreen) {
  for (const std::string& printer : {play_.path().string(), std::string("/dev/full")}) {
    SCOPED_TRACE(printer);
    std::vector<std::string> args = in_play();
    args.insert(args.end(), {"--printer", printer});
    const RunResult run = play(kTermsCyclePrinting, args);
    // The printer's failure is not the game's: the cycle runs to its end, the driver ends with 0
    // and the activity's result is still recorded.
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_TRUE(has_line_with(run, "Printer not ready: the printout could not be saved."))
        << run.out;
    EXPECT_FALSE(contains(run.out, "the certificate was sent to")) << run.out;
    EXPECT_TRUE(contains(play_.read("results.csv"), "Ann,Lee,Terms,0,0"));
  }
}

TEST_F(DamagedDriver, AFullDiskStopsTheGameWithTheReason) {
  const RunResult run =
      play(kTermsCycle, in_play(), [this] { return private_mount(play_.path().string(), true); });
  if (run.exit_code == kChildSetupFailed) GTEST_SKIP() << "no private memory disk here";
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  // Two messages from two programs: the menu says which file it could not write, then ends with 0,
  // and the driver takes that code for a stop and names it. The driver itself ends with 1.
  EXPECT_TRUE(has_line_with(run, "Error: Cannot write data file out.dat")) << run.out;
  EXPECT_TRUE(has_line_with(run, "zungeo: the game stopped: geomenu ended with code 0")) << run.err;
}

// A results file that can't grow keeps every line it had, whole.
TEST_F(DamagedDriver, AResultsFileThatCannotGrowKeepsItsLines) {
  constexpr long kLimit = 64 * 1024;
  std::string earlier = "time,first name,last name,activity,right,asked\n";
  // The header has 47 bytes and each row 36, so the loop stops after 1819 rows at 65531 bytes, 5
  // short of the limit. A new row can't fit, but its first few bytes could, and such a torn line
  // is what the comparison at the end would catch.
  while (static_cast<long>(earlier.size()) < kLimit - 20)
    earlier += "2024-01-02T03:04:05,Bo,Li,Terms,1,2\n";
  play_.write("results.csv", earlier);
  // The limit holds for each file the child writes. The small files of the game stay far below it,
  // so only the results file runs into it.
  const RunResult run = play(kTermsCycle, in_play(), [] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit bytes = {static_cast<rlim_t>(kLimit), static_cast<rlim_t>(kLimit)};
    return ::setrlimit(RLIMIT_FSIZE, &bytes) == 0;
  });
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(has_line_with(run, "zungeo: cannot add to the results file ")) << run.err;
  EXPECT_EQ(play_.read("results.csv"), earlier);
}

// zungeo --results on results.csv as other programs leave it, damaged, or
// not a file at all: the whole table each case shows, or a line it says.
class DamagedResults : public ::testing::Test {
 protected:
  RunResult show(const ChildSetup& setup = {}) const {
    return run_headless("zungeo", work_, {"--results", "--dir", play_.path().string()}, "", {},
                        setup);
  }
  ScratchFolder work_;
  ScratchFolder play_;
};

const std::string kResultsHeader = "time,first name,last name,activity,right,asked";
const std::string kShownHeader =
    "time                 first name  last name  activity      right  asked";
// Two rows that need care: the first has a comma inside a quoted field, the second a name with an
// apostrophe in front of an equals sign. The table shows the name without the apostrophe.
const std::string kTwoRows = kResultsHeader +
                             "\n2024-01-02T03:04:05,Ann,Lee,\"States, Etc.\",7,10\n" +
                             "2024-01-02T03:05:05,'=Bo,Li,Terms,1,2\n";
// Each column is as wide as its longest entry, heading included, plus two spaces. "States, Etc."
// has 12 letters against 8 in "activity", so six spaces follow that heading.
const std::vector<std::string> kTwoRowsShown = {
    kShownHeader,
    "2024-01-02T03:04:05  Ann         Lee        States, Etc.  7      10",
    "2024-01-02T03:05:05  =Bo         Li         Terms         1      2",
};

// Expects bare line feeds. A text that already has CR LF ends would come out with two carriage
// returns to a line.
std::string with_crlf(const std::string& text) {
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

TEST_F(DamagedResults, EachFileShowsWhatItCanInOneLinePerRow) {
  const std::string long_name(4096, 'x');
  std::string many_fields = "2024-01-02T03:04:05";
  // With the time this makes 41 fields. The table shows the first 16, the six named columns and
  // ten more, and an ellipsis for the rest.
  for (int i = 0; i < 40; ++i) many_fields += ",f";
  struct Case {
    std::string what;
    Damage damage;
    int exit_code;
    std::vector<std::string> table;  // every line shown, when not empty
    std::string says;                // otherwise a line holding this
    ChildSetup setup = {};
  };
  // Overlong names are cut to 39 characters and an ellipsis, 40 in all, which also sets the width
  // of their column. The last case opens standard output on /dev/full, where writes fail for lack
  // of space.
  const std::vector<Case> cases = {
      {"none", {}, 0, {}, "No results yet in "},
      {"a header only",
       replaced("results.csv", kResultsHeader + "\n"),
       0,
       {},
       "No results yet in "},
      {"as the driver writes it", replaced("results.csv", kTwoRows), 0, kTwoRowsShown, ""},
      {"CRLF line ends", replaced("results.csv", with_crlf(kTwoRows)), 0, kTwoRowsShown, ""},
      {"a spreadsheet's CSV UTF-8",
       replaced("results.csv",
                "\xEF\xBB\xBF" + with_crlf(kResultsHeader + "\n2024-01-02T03:04:05,Jos\xC3\xA9,"
                                                            "Lee,Terms,7,10\n")),
       0,
       {"time                 first name  last name  activity  right  asked",
        "2024-01-02T03:04:05  Jos\xC3\xA9        Lee        Terms     7      10"},
       ""},
      {"a stray quote",
       replaced("results.csv", kResultsHeader + "\n2024-01-02T03:04:05,Ann,Lee,\"Terms,7,10\n" +
                                   "2024-01-02T03:05:05,Bo,Li,Terms,1,2\n"),
       0,
       {"time                 first name  last name  activity    right  asked",
        "2024-01-02T03:04:05  Ann         Lee        Terms,7,10",
        "2024-01-02T03:05:05  Bo          Li         Terms       1      2"},
       ""},
      {"bytes that are not UTF-8, and a terminal's control codes",
       replaced("results.csv", "\xff\xfe,\xC3,A\x1b[2J\xE2\x82\n"),
       0,
       {"time  first name  last name  activity  right  asked",
        "\uFFFD\uFFFD    \uFFFD           A\uFFFD[2J\uFFFD"},
       ""},
      {"cut inside a quoted field",
       replaced("results.csv", "2024-01-02T03:04:05,Ann,Lee,Terms,\"3"),
       0,
       {"time                 first name  last name  activity  right  asked",
        "2024-01-02T03:04:05  Ann         Lee        Terms     3"},
       ""},
      {"a name 4 KB long",
       replaced("results.csv",
                kResultsHeader + "\n2024-01-02T03:04:05,Ann," + long_name + ",Terms,7,10\n"),
       0,
       {"time                 first name  last name" + std::string(33, ' ') +
            "activity  right  asked",
        "2024-01-02T03:04:05  Ann         " + std::string(39, 'x') + "\u2026  Terms     7      10"},
       ""},
      {"a line of many fields",
       replaced("results.csv", kResultsHeader + "\n" + many_fields + "\n"),
       0,
       {"time                 first name  last name  activity  right  asked",
        "2024-01-02T03:04:05  f           f          f         f      f      f  f  f  f  f  f  f  "
        "f  f  f  \u2026"},
       ""},
      {"a named pipe",
       [](const ScratchFolder& folder) {
         // Nobody writes to this pipe, so the driver has to look at the file type before it reads,
         // or the run would hang.
         ASSERT_EQ(::mkfifo((folder / "results.csv").c_str(), 0600), 0);
       },
       1,
       {},
       "is not a regular file"},
      {"a folder", folder_instead("results.csv"), 1, {}, "is not a regular file"},
      {"a table that cannot be written",
       replaced("results.csv", kTwoRows),
       1,
       {},
       "zungeo: cannot write the results table: ",
       [] { return std::freopen("/dev/full", "w", stdout) != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one play folder, so the last one's results.csv goes first. It may be a
    // folder with a file in it, which fs::remove would not delete; remove_all does.
    fs::remove_all(play_ / "results.csv");
    if (c.damage) c.damage(play_);
    const RunResult run = show(c.setup);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
    if (!c.table.empty()) {
      EXPECT_EQ(lines_of(run.out), c.table) << run.out;
    }
    if (!c.says.empty()) {
      EXPECT_TRUE(has_line_with(run, c.says)) << run.out << run.err;
    }
    // Holds for each case, whatever the file contains: no escape byte may reach the player's
    // terminal from a results file.
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
  }
}

// GCC tells of AddressSanitizer by a macro, clang by a feature test.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZUN_TEST_ADDRESS_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ZUN_TEST_ADDRESS_SANITIZER)
// A constant and not a macro, so that the code with the memory limit is compiled in both kinds of
// build. The feature test sits in an #if of its own, because a compiler that lacks __has_feature
// could not parse the call.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// A results file of 50 MB, one line of it 40 MB long, in far less memory
// than the file takes. The sanitizers' shadow memory needs more address
// space than any such limit leaves.
TEST_F(DamagedResults, AHugeFileShowsInLittleMemory) {
  constexpr long kLines = 100000;
  constexpr std::size_t kLongLine = 40 << 20;
  {
    std::FILE* file = std::fopen((play_ / "results.csv").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fprintf(file, "%s\n", kResultsHeader.c_str());
    for (long i = 0; i < kLines; ++i)
      std::fprintf(file, "2024-01-02T03:04:05,Ann,Lee%ld,\"States, Etc.\",%ld,20\n", i, i % 20);
    // The long name is written as 40 pieces of 1 MB, so the test never holds the 40 MB line in
    // memory itself.
    const std::string chunk(1 << 20, 'x');
    std::fputs("2024-01-02T03:04:05,Ann,", file);
    for (std::size_t written = 0; written < kLongLine; written += chunk.size())
      std::fwrite(chunk.data(), 1, chunk.size(), file);
    std::fputs(",Terms,7,10\n", file);
    // Closing writes out what is still buffered, so a failure here means that the file is
    // incomplete and the run would prove nothing. It also has to happen before the driver reads
    // the file.
    ASSERT_EQ(std::fclose(file), 0);
  }
  const RunResult run = show([] {
    // True without a limit set: the setup counts as done and the test still checks the table.
    if (kAddressSanitizer) return true;
    constexpr rlim_t kAddressSpace = 128 << 20;
    const rlimit bytes = {kAddressSpace, kAddressSpace};
    return ::setrlimit(RLIMIT_AS, &bytes) == 0;
  });
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  // The heading, the 100000 short rows and the one long row: 100002 lines.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines + 2));
  EXPECT_TRUE(contains(lines.back(), std::string(39, 'x') + "\u2026  Terms"))
      << lines.back().size();
  EXPECT_EQ(lines[kLines], "2024-01-02T03:04:05  Ann         Lee99999" + std::string(34, ' ') +
                               "States, Etc.  19     20");
}

}  // namespace
}  // namespace program_tests
