// The score table: its order, its file, and nothing lost (damaged files, full disks, read-only
// folders, two programs at once).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/name_entry.h"
#include "host/score_table.h"

namespace {

namespace fs = std::filesystem;
using host::scores::Entry;
using host::scores::Messages;
using host::scores::Table;

std::string TempFolder() {
  char pattern[] = "/tmp/bellfire-scores-XXXXXX";
  return ::mkdtemp(pattern);
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

Entry Game(long score, const std::string& date, const std::string& recording) {
  Entry e;
  e.score = score;
  e.stage = 3;
  e.date = date;
  e.seconds = 95;
  e.speed = 149;
  e.name = "ABC";
  e.recording = recording;
  return e;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& f : fs::directory_iterator(folder)) names.push_back(f.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class ScoreTable : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = TempFolder() + "/bellfire"; }
  void TearDown() override { fs::remove_all(fs::path(folder_).parent_path()); }

  Table Read() {
    Table table;
    Messages messages;
    host::scores::ReadTable(folder_, table, messages);
    EXPECT_TRUE(messages.empty()) << messages.front();
    return table;
  }
  int Keep(const Entry& e, const std::string& recording = "recording\n") {
    Messages messages;
    const int place = host::scores::KeepEntry(folder_, e, recording, messages);
    EXPECT_TRUE(messages.empty()) << messages.front();
    return place;
  }

  std::string folder_;
};

// Games entered in any order come out best first, ties to the earlier date, ten at most; the
// recording of a game that falls off goes with it.
TEST_F(ScoreTable, KeepsTheTenBestInOrderWithTiesToTheEarlierDate) {
  struct Case {
    long score;
    const char* date;
    int place;  // where it enters when it comes (0: it does not rank)
  };
  const Case games[] = {
      {500, "2027-01-04T10:00:00Z", 1},  {700, "2027-01-04T10:01:00Z", 1},
      {500, "2027-01-03T09:00:00Z", 2},  // the same score earlier: above the other 500
      {500, "2027-01-05T09:00:00Z", 4},  // later: below both
      {100, "2027-01-04T10:02:00Z", 5},  {900, "2027-01-04T10:03:00Z", 1},
      {200, "2027-01-04T10:04:00Z", 6},  {300, "2027-01-04T10:05:00Z", 6},
      {50, "2027-01-04T10:06:00Z", 9},   {60, "2027-01-04T10:07:00Z", 9},
      {0, "2027-01-04T10:08:00Z", 0},    // the eleventh, lowest: does not rank
      {1000, "2027-01-04T10:09:00Z", 1},  // pushes the 50 off
      {60, "2027-01-06T10:00:00Z", 0},   // ties the last, but later: does not rank
  };
  int n = 0;
  for (const Case& c : games) {
    const std::string recording = "r" + std::to_string(n++) + ".rec";
    EXPECT_EQ(Keep(Game(c.score, c.date, recording), "game " + recording), c.place)
        << c.score << " " << c.date;
  }
  const Table table = Read();
  std::vector<std::string> order;
  for (const Entry& e : table.entries) order.push_back(std::to_string(e.score) + "@" + e.date.substr(8, 2));
  const std::vector<std::string> expected = {"1000@04", "900@04", "700@04", "500@03", "500@04",
                                             "500@05",  "300@04", "200@04", "100@04", "60@04"};
  EXPECT_EQ(order, expected);
  // Exactly the ten recordings of the table are left, each with its game.
  std::vector<std::string> names;
  for (const Entry& e : table.entries) {
    names.push_back(e.recording);
    EXPECT_EQ(Contents(folder_ + "/recordings/" + e.recording), "game " + e.recording);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(FilesIn(folder_ + "/recordings"), names);
}

TEST_F(ScoreTable, TheFileReadsBackAsWritten) {
  Table table;
  table.name = "Z.9";
  Entry clear = Game(447880, "2027-01-04T13:52:00Z", "a.rec");
  clear.stage = host::scores::kAllClear;
  clear.clean = true;
  clear.status = "unplayable";
  table.entries = {clear, Game(10, "2027-01-04T13:53:00Z", "b.rec")};
  const std::string text = host::scores::FormatTable(table);
  EXPECT_EQ(text,
            "bellfire-scores 1\nname Z.9\n"
            "entry 447880 clear 2027-01-04T13:52:00Z 95 149 clean ABC a.rec unplayable\n"
            "entry 10 3 2027-01-04T13:53:00Z 95 149 plain ABC b.rec ok\n");
  Table back;
  std::string error;
  ASSERT_TRUE(host::scores::ParseTable(text, back, error)) << error;
  EXPECT_EQ(host::scores::FormatTable(back), text);
}

// Anything that is not a table of this version is set aside under a name of its own with one
// warning, and a fresh table starts; the next read is quiet.
TEST_F(ScoreTable, ADamagedOrNewerTableIsSetAsideWithOneWarning) {
  const std::string good = "entry 10 3 2027-01-04T13:53:00Z 95 149 plain ABC b.rec ok\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"not a table", "hello\n"},
      {"newer", "bellfire-scores 2\nname ABC\n"},
      {"cut short", "bellfire-scores 1\nname ABC\nentry 10 3"},
      {"bad stage", "bellfire-scores 1\nentry 10 9 2027-01-04T13:53:00Z 95 149 plain ABC b.rec ok\n"},
      {"recording outside its folder",
       "bellfire-scores 1\nentry 10 3 2027-01-04T13:53:00Z 95 149 plain ABC ../x ok\n"},
      {"out of order",
       "bellfire-scores 1\n" + good +
           "entry 20 3 2027-01-04T13:53:00Z 95 149 plain ABC c.rec ok\n"},
      {"eleven entries", [&] {
         std::string t = "bellfire-scores 1\n";
         for (int i = 0; i < 11; ++i) t += good;
         return t;
       }()},
      {"too large", "bellfire-scores 1\n" + std::string(70000, '#') + "\n"},
      {"binary", std::string("bellfire-scores 1\n\0\xff\n", 22)},
  };
  for (const auto& c : cases) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Write(folder_ + "/scores", c.text);
    Table table;
    Messages messages;
    host::scores::ReadTable(folder_, table, messages);
    ASSERT_EQ(messages.size(), 1u) << c.what;
    EXPECT_NE(messages[0].find("set aside"), std::string::npos) << messages[0];
    EXPECT_TRUE(table.entries.empty()) << c.what;
    std::vector<std::string> files = FilesIn(folder_);
    const auto aside = std::find_if(files.begin(), files.end(), [](const std::string& f) {
      return f.rfind("scores.damaged-", 0) == 0;
    });
    ASSERT_NE(aside, files.end()) << c.what;
    EXPECT_EQ(Contents(folder_ + "/" + *aside), c.text) << c.what;  // kept as it was
    // A game after it makes a fresh table; nothing more is said.
    EXPECT_EQ(Keep(Game(5, "2027-01-04T13:00:00Z", "n.rec")), 1) << c.what;
    EXPECT_EQ(Read().entries.size(), 1u);
  }
}

// A disk that fills up while a game is kept: one line, and the table as it was.
TEST_F(ScoreTable, AFullDiskKeepsTheTableAsItWasAndSaysSoInOneLine) {
  ASSERT_EQ(Keep(Game(100, "2027-01-04T10:00:00Z", "old.rec")), 1);
  const std::string before = Contents(folder_ + "/scores");
  rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 100;  // less than the table
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  Messages messages;
  const int place = host::scores::KeepEntry(folder_, Game(200, "2027-01-04T11:00:00Z", "new.rec"),
                                            std::string(5000, 'x'), messages);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(place, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(folder_), std::string::npos) << messages[0];
  EXPECT_EQ(Contents(folder_ + "/scores"), before);
  EXPECT_EQ(FilesIn(folder_ + "/recordings"), std::vector<std::string>{"old.rec"});
}

// Only the recording does not fit: the game keeps its place, marked as having none.
TEST_F(ScoreTable, ARecordingThatDoesNotFitLeavesTheEntryWithoutOne) {
  rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  Messages messages;
  const int place = host::scores::KeepEntry(folder_, Game(200, "2027-01-04T11:00:00Z", "big.rec"),
                                            std::string(100000, 'x'), messages);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(place, 1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("recording"), std::string::npos) << messages[0];
  const Table table = Read();
  ASSERT_EQ(table.entries.size(), 1u);
  EXPECT_EQ(table.entries[0].status, "missing");
  EXPECT_TRUE(FilesIn(folder_ + "/recordings").empty());
}

// A folder the game cannot write: one line, no change, and the game goes on.
TEST_F(ScoreTable, AFolderThatCannotBeWrittenIsOneLineAndNoChange) {
  // Where a file stands in place of a folder (root too cannot write there).
  const std::string parent = fs::path(folder_).parent_path();
  Write(parent + "/file", "x");
  Messages messages;
  EXPECT_EQ(host::scores::KeepEntry(parent + "/file/bellfire",
                                    Game(200, "2027-01-04T11:00:00Z", "new.rec"), "x", messages),
            0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(parent + "/file"), std::string::npos) << messages[0];
  EXPECT_EQ(Contents(parent + "/file"), "x");
  // A read-only folder (root writes into those, so only for others).
  if (::geteuid() == 0) return;
  ASSERT_EQ(Keep(Game(100, "2027-01-04T10:00:00Z", "old.rec")), 1);
  const std::string before = Contents(folder_ + "/scores");
  ::chmod(folder_.c_str(), 0500);
  messages.clear();
  const int place = host::scores::KeepEntry(folder_, Game(200, "2027-01-04T11:00:00Z", "new.rec"),
                                            "x", messages);
  ::chmod(folder_.c_str(), 0700);
  EXPECT_EQ(place, 0);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(Contents(folder_ + "/scores"), before);
}

// Programs that end games at the same moment each get their entry: the lock keeps one program's
// read, change and write from crossing another's.
TEST_F(ScoreTable, GamesKeptByManyProgramsAtOnceAllEnter) {
  constexpr int kPrograms = 8;
  constexpr int kGamesEach = 5;
  // Each program waits for the pipe to close, so that all start together.
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kPrograms; ++p) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(start[1]);
      char c;
      while (::read(start[0], &c, 1) > 0) {
      }
      int failures = 0;
      for (int g = 0; g < kGamesEach; ++g) {
        // 40 games, of which the ten best (programs 4..7, scores 1000*p + g) rank by score.
        Messages messages;
        Entry e = Game(1000L * p + g, "2027-01-04T10:00:00Z",
                       "p" + std::to_string(p) + "g" + std::to_string(g) + ".rec");
        host::scores::KeepEntry(folder_, e, "game", messages);
        failures += static_cast<int>(messages.size());
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  ::close(start[0]);
  ::close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const Table table = Read();
  std::vector<long> scores;
  for (const Entry& e : table.entries) scores.push_back(e.score);
  EXPECT_EQ(scores, (std::vector<long>{7004, 7003, 7002, 7001, 7000, 6004, 6003, 6002, 6001, 6000}));
  EXPECT_EQ(FilesIn(folder_ + "/recordings").size(), 10u);
}

TEST_F(ScoreTable, ANameGivenLaterReachesItsEntryAndIsRemembered) {
  ASSERT_EQ(Keep(Game(100, "2027-01-04T10:00:00Z", "a.rec")), 1);
  ASSERT_EQ(Keep(Game(200, "2027-01-04T10:01:00Z", "b.rec")), 1);
  Messages messages;
  EXPECT_TRUE(host::scores::RenameEntry(folder_, "a.rec", "XYZ", messages));
  EXPECT_FALSE(host::scores::RenameEntry(folder_, "a.rec", "no", messages));  // not a name
  EXPECT_TRUE(host::scores::MarkUnplayable(folder_, "b.rec", messages));
  const Table table = Read();
  EXPECT_EQ(table.name, "XYZ");
  ASSERT_EQ(table.entries.size(), 2u);
  EXPECT_EQ(table.entries[0].name, "ABC");
  EXPECT_EQ(table.entries[0].status, "unplayable");
  EXPECT_EQ(table.entries[1].name, "XYZ");
}

// The arcade name entry: keys in, the name out.
TEST(NameEntry, ThreeLettersTurnedWithTheArrowsAndTakenWithSpace) {
  using K = host::NameEntry::Key;
  const struct {
    const char* last;
    std::vector<K> keys;
    const char* name;  // nullptr: not done yet
  } cases[] = {
      {"ABC", {K::Accept, K::Accept, K::Accept}, "ABC"},          // the last name, taken
      {"ABC", {K::Up, K::Accept, K::Down, K::Accept, K::Accept}, "BAC"},
      {"AAA", {K::Down, K::Right, K::Down, K::Down, K::Right, K::Accept}, ".9A"},  // wraps back
      {"Z99", {K::Up, K::Right, K::Right, K::Up, K::Accept}, "09."},  // Z turns to 0, 9 to .
      {"ABC", {K::Right, K::Right, K::Right, K::Left, K::Up, K::Accept}, nullptr},  // on letter 2
      {"ABC", {K::Up, K::Up, K::Skip}, "ABC"},                    // skipped: the last name
      {"no!", {K::Skip}, "AAA"},                                  // no last name
      {"XYZ", {K::Accept, K::Accept, K::Accept, K::Up}, "XYZ"},   // done: nothing more changes
  };
  for (const auto& c : cases) {
    host::NameEntry entry(c.last);
    for (K key : c.keys) entry.Press(key);
    EXPECT_EQ(entry.Done(), c.name != nullptr) << c.last;
    if (c.name != nullptr) {
      EXPECT_EQ(entry.Name(), c.name) << c.last;
    }
  }
}

}  // namespace
