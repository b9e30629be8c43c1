// Recordings end to end: recorded by the simulator, replayed and checked by it; a changed game is
// reported where it first differs; damaged files are refused. Also the game's own command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/checksum.h"
#include "host/read_file.h"
#include "tests/sim/sim_run.h"

namespace bellfire::testing {
namespace {

std::string ReadText(const std::string& path) {
  std::string text;
  if (host::ReadFileAt(path.c_str(), text) != host::ReadResult::Read) text.clear();
  return text;
}

// Replaces the end record after an edit, so that the file passes its own checks.
std::string Reseal(const std::string& text) {
  const std::size_t endAt = text.rfind("\nend ") + 1;
  const std::string body = text.substr(0, endAt);
  const std::uint64_t hash = host::Fnv1a(host::kFnv1aStart, body.data(), body.size());
  long lines = 0;
  for (char c : body) lines += c == '\n';
  char end[64];
  std::snprintf(end, sizeof end, "end %ld %016llx\n", lines, static_cast<unsigned long long>(hash));
  return body + end;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A short game from the title: Space, a few moves and shots in stage 1, then the quit button.
std::string RecordTitleGame() {
  const std::string keys = WriteScratchFile(
      "keys.txt",
      "3 down Space\n5 up Space\n40 down Left\n70 up Left\n80 down Space\n150 up Space\n"
      "160 down Right\n200 up Right\n260 Click\n");
  const std::string file = WriteScratchFile("title-game.txt", "");
  const SimResult run =
      RunSim({"--keys", keys, "--seed", "11", "--record", file, "--frames", "100000"});
  EXPECT_EQ(run.status, 0) << run.errors;
  return file;
}

// The ship cannot be hit, so its moves show in its position.
std::string RecordSafeStage() {
  const std::string keys = WriteScratchFile("keys.txt", "10 down Left\n50 up Left\n");
  const std::string file = WriteScratchFile("safe-stage.txt", "");
  const SimResult run = RunSim({"--screen", "2", "--seed", "3", "--set", "Invulnerability=-5000",
                                "--keys", keys, "--frames", "130", "--record", file});
  EXPECT_EQ(run.status, 0) << run.errors;
  return file;
}

TEST(Replay, AGameRecordedFromTheTitleReplaysToTheQuitButton) {
  const std::string file = RecordTitleGame();
  const std::string text = ReadText(file);
  EXPECT_EQ(text.rfind("bellfire-recording 1\nversion ", 0), 0u) << text.substr(0, 80);
  EXPECT_NE(text.find("\nstart Form1\nscreen Form1\nreply 0 0 playing\n"), std::string::npos);
  EXPECT_NE(text.find("\nscreen Form2\nseed 11\n"), std::string::npos);
  EXPECT_NE(text.find("\nclick "), std::string::npos);
  EXPECT_NE(text.find("\nfinal "), std::string::npos);

  const SimResult replay = RunSim({"--replay", file});
  EXPECT_EQ(replay.status, 0) << replay.errors;
  ASSERT_EQ(replay.lines.size(), 1u);
  EXPECT_NE(replay.lines[0].find("all match"), std::string::npos) << replay.lines[0];
}

TEST(Replay, TheIdleTitleSummarisesAboutOnceASecond) {
  // The title's loop pumps a thousand times a second: while nothing happens it takes a summary
  // every 960 pumps, and 60 pumps after a key as a stage does. Older recordings, with a summary
  // every 60 pumps (tests/replays/title-stage1.txt), replay as well.
  const std::string keys = WriteScratchFile("keys.txt", "1000 down Z\n1001 up Z\n");
  const std::string file = WriteScratchFile("idle-title.txt", "");
  const SimResult run =
      RunSim({"--keys", keys, "--seed", "1", "--frames", "3000", "--record", file});
  ASSERT_EQ(run.status, 0) << run.errors;
  std::istringstream lines(ReadText(file));
  std::vector<long> sums;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("sum ", 0) == 0) sums.push_back(std::stol(line.substr(4)));
  }
  EXPECT_EQ(sums, (std::vector<long>{960, 1020, 1920, 2880}));
  const SimResult replay = RunSim({"--replay", file});
  EXPECT_EQ(replay.status, 0) << replay.errors;
}

TEST(Replay, ADifferentGameIsReportedAtItsFirstSummaryWithTheValuesThatDiffer) {
  const std::string recorded = ReadText(RecordSafeStage());
  ASSERT_EQ(RunSim({"--replay", WriteScratchFile("same.txt", recorded)}).status, 0);

  // Right instead of Left: the ship is elsewhere by the summary of frame 60.
  const std::string changed = Reseal(Replace(recorded, "\ndown 10 37\n", "\ndown 10 39\n"));
  const SimResult run = RunSim({"--replay", WriteScratchFile("changed.txt", changed)});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("desync at Form3 frame 60"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("PlayerX recorded"), std::string::npos) << run.errors;

  // Another stage seed: the game takes different draws.
  const std::size_t seedAt = recorded.find("\nseed 3\n");
  ASSERT_NE(seedAt, std::string::npos);
  const std::string reseeded = Reseal(Replace(recorded, "\nseed 3\n", "\nseed 4\n"));
  const SimResult other = RunSim({"--replay", WriteScratchFile("reseeded.txt", reseeded)});
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.errors.find("desync at Form3 frame 60"), std::string::npos) << other.errors;

  // A recording that ends later than the game: the game ends (the quit button) first.
  const std::string title = ReadText(RecordTitleGame());
  const std::size_t click = title.find("\nclick ");
  ASSERT_NE(click, std::string::npos);
  const std::string lateClick =
      Reseal(title.substr(0, click) + "\nclick 999" + title.substr(title.find('\n', click + 1)));
  const SimResult late = RunSim({"--replay", WriteScratchFile("late.txt", lateClick)});
  EXPECT_EQ(late.status, 1);
  EXPECT_NE(late.errors.find("desync at Form2 frame"), std::string::npos) << late.errors;

  // A recorded value of 100,000 characters: the report shows its start and its length.
  const std::size_t sum = recorded.find("\nsum 60 ");
  ASSERT_NE(sum, std::string::npos);
  const std::size_t score = recorded.find(" Score=", sum);
  ASSERT_NE(score, std::string::npos);
  std::string huge = recorded;
  huge.insert(score + 7, std::string(100000, '7'));
  const SimResult cut = RunSim({"--replay", WriteScratchFile("huge.txt", Reseal(huge))});
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.errors.find("Score recorded 7777777777"), std::string::npos) << cut.errors;
  EXPECT_NE(cut.errors.find("(100001 characters)"), std::string::npos) << cut.errors.substr(0, 400);
  EXPECT_LT(cut.errors.size(), 1000u);
}

TEST(Replay, DamagedOrForeignFilesAreRefusedWithAMessage) {
  const std::string good = ReadText(RecordSafeStage());
  const std::size_t cut = good.find("\nsum 60 ");
  ASSERT_NE(cut, std::string::npos);
  // This version with a fourth number: a later one than any this game replays.
  const std::size_t versionEnd = good.find('\n', good.find("\nversion ") + 1);
  ASSERT_NE(versionEnd, std::string::npos);
  const std::string later = good.substr(0, versionEnd) + ".1" + good.substr(versionEnd);
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"empty", "", "not a Bellfire recording"},
      {"foreign", "P6\n600 480\n255\n", "not a Bellfire recording"},
      {"other version", Replace(good, "version ", "version 0."), "recorded by version 0."},
      {"other first number", Replace(good, "version ", "version 9"), "recorded by version 9"},
      {"later version", later, "recorded by version "},
      {"not a version", Replace(good, "version ", "version x"), "recorded by version x"},
      {"cut at a line", good.substr(0, cut + 1), "cut short: it has no end record"},
      {"cut in a line", good.substr(0, cut + 10), "cut short: its last line is incomplete"},
      {"a changed digit", Replace(good, "\ndown 10 37\n", "\ndown 10 38\n"),
       "checksum does not match"},
      {"a lost line", Replace(good, "\ndown 10 37\n", "\n"), "counts"},
      {"a bad record", Reseal(Replace(good, "\ndown 10 37\n", "\ndown ten 37\n")),
       "line 8 is not a record"},
      {"no final record", Reseal(good.substr(0, good.find("\nfinal ") + 1) + "end 0 0\n"),
       "no final record"},
  };
  for (const Case& c : cases) {
    const SimResult run = RunSim({"--replay", WriteScratchFile("damaged.txt", c.text)});
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.name << ": " << run.errors;
    EXPECT_EQ(run.errors.find("desync"), std::string::npos) << c.name;
  }
  // Past the largest recording read (a sparse file: nothing of it is on the disk).
  const std::string large = WriteScratchFile("large.txt", good);
  ASSERT_EQ(::truncate(large.c_str(), (16L << 20) + 1), 0);
  const SimResult tooLarge = RunSim({"--replay", large});
  EXPECT_EQ(tooLarge.status, 2);
  EXPECT_NE(tooLarge.errors.find(large + ": too large for a recording"), std::string::npos)
      << tooLarge.errors;
  EXPECT_NE(tooLarge.errors.find("at most 16777216"), std::string::npos) << tooLarge.errors;
  const SimResult missing = RunSim({"--replay", "/nonexistent/recording.txt"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.errors.find("cannot be read"), std::string::npos) << missing.errors;
  const SimResult mixed = RunSim({"--replay", WriteScratchFile("good.txt", good), "--seed", "1"});
  EXPECT_EQ(mixed.status, 2);
}

TEST(CommandLine, HelpVersionAndUnknownOptions) {
  const SimResult help = RunProgramOfTheBuild("bellfire", {"--help"});
  EXPECT_EQ(help.status, 0);
  std::string text;
  for (const std::string& line : help.lines) text += line + "\n";
  for (const char* option : {"--help", "--version", "--record FILE", "--replay FILE",
                             "--fullscreen", "--clean-drawing", "--language ja|en",
                             "--scale integer|fit", "--no-taskbar", "--music-volume 0..100",
                             "--effects-volume 0..100", "--print-settings", "bellfire.conf"}) {
    EXPECT_NE(text.find(option), std::string::npos) << option << " missing from:\n" << text;
  }
  const SimResult version = RunProgramOfTheBuild("bellfire", {"--version"});
  EXPECT_EQ(version.status, 0);
  ASSERT_EQ(version.lines.size(), 1u);
  EXPECT_EQ(version.lines[0].rfind("bellfire ", 0), 0u) << version.lines[0];

  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"}, {"stray"}, {"--record"}, {"--help=yes"}, {"--record", "a", "--replay", "b"},
      // Settings given on the command line are checked as they are given.
      {"--music-volume", "101"}, {"--effects-volume=-1"}, {"--language", "fr"},
      {"--scale", "2"}, {"--no-taskbar=yes"}, {"--language"}};
  for (const auto& arguments : bad) {
    const SimResult run = RunProgramOfTheBuild("bellfire", arguments);
    EXPECT_EQ(run.status, 2) << arguments[0];
    EXPECT_NE(run.errors.find("usage: bellfire"), std::string::npos) << arguments[0];
  }
  // The game refuses what it cannot replay before it opens a window.
  const SimResult damaged =
      RunProgramOfTheBuild("bellfire", {"--replay", WriteScratchFile("bad.txt", "nonsense\n")});
  EXPECT_EQ(damaged.status, 2);
  EXPECT_NE(damaged.errors.find("not a Bellfire recording"), std::string::npos) << damaged.errors;
}

}  // namespace
}  // namespace bellfire::testing
