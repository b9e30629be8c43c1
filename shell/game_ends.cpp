/*
 * Reports each finished game through a callback, and saves and restores the state a recording
 * starts from. HandedOver opens a game when the title gives way to a stage and closes it at the
 * ending or on leaving the stages; Pump watches the current stage between those points for a game
 * over or a continue. Both report through End, which adds the time, the speed and the kept
 * recording. TitleStartOf writes the state as NAME=VALUE words and ApplyStart reads them back,
 * both by walking the fields with a StateVisitor.
 */
#include "shell/game_ends.h"

#include <charconv>
#include <type_traits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/random.h"
#include "engine/stage_screen.h"
#include "host/host.h"
#include "platform/state_visitor.h"
#include "shell/real_text.h"
#include "stages/stage7.h"

namespace bellfire {

namespace {

bool IsStage(ScreenId id) { return id >= ScreenId::Form2 && id <= ScreenId::Form8; }
// Form2 gives 1 and Form8 gives 7, so the ids must stay consecutive from Form1 on.
int StageOf(ScreenId id) { return static_cast<int>(id) - static_cast<int>(ScreenId::Form1); }

// The shortest digits that read back as the same double (0.1 stays "0.1"), so a value survives
// being written and read again.
std::string Shortest(double value) {
#ifdef __cpp_lib_to_chars
  char digits[64];
  const auto r = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, r.ptr);
#else
  return ShortestRealText(value);  // a <charconv> without real numbers (the browser page's)
#endif
}

// Every value of the game state as NAME=VALUE or NAME(i)=VALUE, the sound handles left out (the
// platform gives them afresh).
class Values : public StateVisitor {
 public:
  std::vector<std::string> words;
  void Int(const char* name, int& value) override { Add(name, -1, std::to_string(value)); }
  void Long(const char*, long&) override {}
  void Real(const char* name, double& value) override { Add(name, -1, Shortest(value)); }
  void Text(const char* name, std::string& value) override { Add(name, -1, value); }
  void IntArray(const char* name, int* values, int count) override {
    for (int i = 0; i < count; ++i) Add(name, i, std::to_string(values[i]));
  }
  void RealArray(const char* name, double* values, int count) override {
    for (int i = 0; i < count; ++i) Add(name, i, Shortest(values[i]));
  }
  void BeginTable(const char*, int, int) override {}
  void BeginRecord(int, int) override {}
  void EndRecord() override {}
  void EndTable() override {}
  void BeginObject(const char*) override {}
  void EndObject() override {}

 private:
  // An index of -1 marks a single value: Add("Lives", -1, "3") gives "Lives=3", and index 2 of
  // BellX gives "BellX(2)=...".
  void Add(const char* name, int i, const std::string& value) {
    std::string word = name;
    if (i >= 0) word.append("(").append(std::to_string(i)).append(")");
    words.push_back(word.append("=").append(value));
  }
};

// Puts one NAME=VALUE or NAME(i)=VALUE into the field it names.
class Assign : public StateVisitor {
 public:
  // One walk over the state tries every field against the name; an index below 0 asks for a single
  // value. Afterwards `found` tells that a field matched and `bad` that the text did not fit its
  // type. Long fields are passed over, so naming a handle leaves `found` false.
  Assign(std::string name, int index, std::string value)
      : name_(std::move(name)), index_(index), value_(std::move(value)) {}
  bool found = false;
  bool bad = false;
  void Int(const char* name, int& value) override {
    if (index_ < 0 && name_ == name) Number(value);
  }
  void Long(const char*, long&) override {}
  void Real(const char* name, double& value) override {
    if (index_ < 0 && name_ == name) Number(value);
  }
  void Text(const char* name, std::string& value) override {
    if (index_ >= 0 || name_ != name) return;
    found = true;
    value = value_;
  }
  void IntArray(const char* name, int* values, int count) override {
    if (name_ == name && index_ >= 0 && index_ < count) Number(values[index_]);
  }
  void RealArray(const char* name, double* values, int count) override {
    if (name_ == name && index_ >= 0 && index_ < count) Number(values[index_]);
  }
  void BeginTable(const char*, int, int) override {}
  void BeginRecord(int, int) override {}
  void EndRecord() override {}
  void EndTable() override {}
  void BeginObject(const char*) override {}
  void EndObject() override {}

 private:
  // Parses into a local first, so the field keeps its old value when the text is bad.
  template <typename T>
  void Number(T& target) {
    found = true;
    T parsed{};
    const char* end = value_.data() + value_.size();
    if (!Read(end, parsed)) {
      bad = true;
      return;
    }
    if constexpr (std::is_floating_point_v<T>) {
      // The parser accepts "inf" and "nan" as numbers; the state must not get them.
      if (!std::isfinite(parsed)) {
        bad = true;
        return;
      }
    }
    target = parsed;
  }
  bool Read(const char* end, int& parsed) const {
    const auto r = std::from_chars(value_.data(), end, parsed);
    // The whole text has to be used up: "12a" is refused, and so is a number too large for an int.
    return !value_.empty() && r.ec == std::errc() && r.ptr == end;
  }
  bool Read(const char* end, double& parsed) const {
#ifdef __cpp_lib_to_chars
    const auto r = std::from_chars(value_.data(), end, parsed);
    return !value_.empty() && r.ec == std::errc() && r.ptr == end;
#else
    (void)end;
    return ReadRealText(value_, parsed);
#endif
  }
  std::string name_;
  int index_;
  std::string value_;
};

}  // namespace

GameEnds::GameEnds(Screens& screens, std::function<void(GameEnd&)> ended)
    : screens_(screens), ended_(std::move(ended)) {}

void GameEnds::Pump() {
  Screen* screen = screens_.Current();
  // The cast below relies on this check: only Form2 to Form8 are taken as stage screens.
  if (!playing_ || screen == nullptr || !IsStage(screen->Id())) return;
  const auto& stage = static_cast<const engine::StageScreen&>(*screen);
  if (stage.GameOver == 1) {
    gameOver_ = true;
    // Saved on each pass while the game is over, because after a continue the record no longer has
    // to hold this score.
    scoreAtGameOver_ = screens_.Game().Score;
    // The countdown runs out in the next frame, before Enter is looked at: no continue now.
    if (stage.GameOverCountdown == 1) {
      End(StageOf(screen->Id()), scoreAtGameOver_, false);
      playing_ = false;
      gameOver_ = false;
    }
  } else if (gameOver_) {
    // Continued: the score before it is a game of its own; the game from here on is another.
    gameOver_ = false;
    End(StageOf(screen->Id()), scoreAtGameOver_, false);
    // The time of the next game counts from the continue; its practice stage and speed carry over.
    started_ = host::ReferenceNanos();
  }
}

bool GameEnds::HandedOver(Screen& from, ScreenId next) {
  // A move from one stage to another matches no branch here, so the game runs on through it.
  if (from.Id() == ScreenId::Form1 && IsStage(next)) {
    playing_ = true;
    gameOver_ = false;
    // Only 2 to 7 count as practice; any other number is stored as 0, an ordinary game.
    practice_ = PracticeStage() >= 2 && PracticeStage() <= 7 ? PracticeStage() : 0;
    speed_ = screens_.Game().WaitSetting;
    started_ = host::ReferenceNanos();
  } else if (next == ScreenId::End && from.Id() == ScreenId::Form8 && playing_ &&
             static_cast<const stages::Form8&>(from).EndingStage != 0) {
    // The id test before the cast makes it valid, and a nonzero EndingStage tells a cleared game
    // from one left early on Form8.
    End(kAllClear, screens_.Game().Score, true);
    playing_ = false;
  } else if (!IsStage(next)) {
    // Leaving the stages any other way drops the game without a report.
    playing_ = false;
  }
  return true;
}

void GameEnds::End(int stage, int score, bool programEnded) {
  GameEnd end;
  end.score = score;
  end.stage = stage;
  end.practice = practice_;
  end.playedNanos = host::ReferenceNanos() - started_;
  end.speed = speed_;
  // When no recording can be taken the game is still reported, with an empty one.
  if (!host::replay::TakeKeptGame(programEnded, practice_, end.recording)) end.recording.clear();
  if (ended_) ended_(end);
}

// Keeps only the words that differ from a freshly made GameState: with Lives at 3 and all else at
// its default, `sets` is just "Lives=3". The comparison goes by position, as both walks visit the
// same fields in the same order.
void TitleStartOf(GameState& game, host::replay::Start& start) {
  Values now;
  VisitGameState(game, now);
  GameState fresh;
  Values before;
  VisitGameState(fresh, before);
  start.screen = "Form1";
  start.sets.clear();
  for (std::size_t i = 0; i < now.words.size(); ++i) {
    if (i >= before.words.size() || now.words[i] != before.words[i]) {
      start.sets.push_back(now.words[i]);
    }
  }
  start.draws = RndDrawCount();
  start.practice = PracticeStage() >= 2 && PracticeStage() <= 7 ? PracticeStage() : 0;
}

// The words go in one by one, so on failure those before the bad one are already in `game`; the
// draw count and practice stage are set only once all have fitted.
bool ApplyStart(const host::replay::Start& start, GameState& game, std::string& error) {
  for (const std::string& set : start.sets) {
    // Splits at the first '=', so a text value may itself contain one.
    const std::size_t equals = set.find('=');
    std::string name = set.substr(0, equals == std::string::npos ? set.size() : equals);
    int index = -1;
    if (const std::size_t open = name.find('('); open != std::string::npos) {
      // "BellX(2)" gives the digits "2". For a name ending in "(" the length wraps round and
      // substr yields an empty text, which from_chars then refuses.
      const std::string digits = name.substr(open + 1, name.size() - open - 2);
      const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), index);
      if (name.back() != ')' || r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
        error = "a value of no field: " + set;
        return false;
      }
      name.resize(open);
    }
    Assign assign(name, index, equals == std::string::npos ? "" : set.substr(equals + 1));
    VisitGameState(game, assign);
    if (equals == std::string::npos || !assign.found || assign.bad) {
      error = "a value of no field, or one that does not fit it: " + set;
      return false;
    }
  }
  SetDrawCount(start.draws);
  SetPracticeStage(start.practice);
  return true;
}

}  // namespace bellfire
