/*
 * Builds the rows, footers and key handling of two overlay pages: the score table and the
 * three-letter name entry. Neither page touches the game or the stored scores itself; both go
 * through the ScoreActions callbacks and check that one is set before calling it. The table page
 * works on a copy filled by Refresh, and its row numbers, footer and activation all derive from
 * that copy's size. The name page must be given its place, score and starting name by Start; key
 * and pad input then meet in one Press, which reports the name and asks the overlay to resume.
 */
#include "host/sdl/score_pages.h"

#include <cstdio>

namespace host::sdl {

namespace {

std::string StageText(int stage) {
  return stage == scores::kAllClear ? std::string("ALL CLEAR") : "STAGE " + std::to_string(stage);
}

// Minutes are not carried into hours: 125 seconds gives 2:05, and 3725 gives 62:05.
std::string TimeText(long seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
  return text;
}

}  // namespace

// ---- the table ----

void ScoresPage::Refresh() {
  // Cleared first, so no rows of an earlier reading remain when the callback is unset or adds
  // nothing.
  table_ = scores::Table{};
  if (actions_.read) actions_.read(table_);
}

std::string ScoresPage::Title() const {
  return InLanguageOf(host_.InForce(), "スコア", "SCORES");
}

// The entries (or a line saying there are none), a practice start, Back.
int ScoresPage::ItemCount() const { return (Entries() == 0 ? 1 : Entries()) + 2; }

MenuItem ScoresPage::Item(int index) const {
  const Settings& s = host_.InForce();
  if (Entries() == 0 && index == 0) {
    return MenuItem{InLanguageOf(s, "まだ記録はありません", "No game in the table yet"), "", false,
                    false};
  }
  // Also the index of the practice row: an empty table still takes one row for its message, so
  // practice is row 1 and Back row 2; with ten entries they are rows 10 and 11. Activate, Adjust
  // and Footer repeat this sum and must agree with it.
  const int rows = Entries() == 0 ? 1 : Entries();
  if (index < rows) {
    const scores::Entry& e = table_.entries[static_cast<std::size_t>(index)];
    char label[96];
    std::snprintf(label, sizeof label, "%2d %s %9ld  %s", index + 1, e.name.c_str(), e.score,
                  StageText(e.stage).c_str());
    return MenuItem{label, e.date.substr(0, 10), e.status == "ok", false};
  }
  if (index == rows) {
    // The row stays without a practice callback, because ItemCount counts it regardless and Back
    // must keep its index.
    if (!actions_.practice) {
      return MenuItem{InLanguageOf(s, "練習", "Practice"), "-", false, false};
    }
    return MenuItem{InLanguageOf(s, "練習", "Practice"), "STAGE " + std::to_string(practiceStage_),
                    true, true};
  }
  return MenuItem{InLanguageOf(s, "戻る", "Back"), "", true, false};
}

void ScoresPage::Activate(int index, Overlay& overlay) {
  const int rows = Entries() == 0 ? 1 : Entries();
  if (index < Entries()) {
    if (table_.entries[static_cast<std::size_t>(index)].status == "ok" && actions_.watch) {
      // Places count from 1, rows from 0: the top row asks for place 1.
      actions_.watch(index + 1);
    }
  } else if (index == rows) {
    if (actions_.practice) actions_.practice(practiceStage_);
  } else {
    overlay.Back();
  }
}

void ScoresPage::Adjust(int index, int step, Overlay& overlay) {
  const int rows = Entries() == 0 ? 1 : Entries();
  if (index != rows) return;
  // Wraps within 1 to 7. The added 7 keeps the left side of the remainder from going negative:
  // from stage 1 a step of -1 gives 6 % 7 + 1 = 7, and from stage 7 a step of +1 gives 14 % 7 + 1
  // = 1.
  practiceStage_ = (practiceStage_ - 1 + step + 7) % 7 + 1;
  overlay.Changed();
}

void ScoresPage::Selected(int index, Overlay&) { selected_ = index; }

std::string ScoresPage::Footer() const {
  const Settings& s = host_.InForce();
  if (selected_ < Entries()) {
    const scores::Entry& e = table_.entries[static_cast<std::size_t>(selected_)];
    if (e.status == "missing") return InLanguageOf(s, "この回の記録はありません", "No recording kept of this game");
    if (e.status == "unplayable") {
      return InLanguageOf(s, "この回の記録は再生できません", "This game's recording does not replay");
    }
    const std::string look = e.clean ? "clean" : "plain";
    const std::string line = TimeText(e.seconds) + "  speed " + std::to_string(e.speed) + "  " + look;
    return actions_.watch ? line + "  " + InLanguageOf(s, "決定: 再生", "Enter: watch") : line;
  }
  if (selected_ == (Entries() == 0 ? 1 : Entries()) && actions_.practice) {
    return InLanguageOf(s, "←→ 面を選ぶ  決定: 開始 (記録に残りません)",
                        "Left/Right: stage  Enter: start (never in the table)");
  }
  return "";
}

// ---- the name entry ----

void NameEntryPage::Start(int place, long score, const std::string& lastName) {
  // A new NameEntry, so the cursor and finished state of the previous one do not carry over.
  entry_ = NameEntry(lastName);
  place_ = place;
  score_ = score;
}

std::string NameEntryPage::Title() const {
  return InLanguageOf(host_.InForce(), "ハイスコア", "NEW HIGH SCORE");
}

MenuItem NameEntryPage::Item(int index) const {
  const Settings& s = host_.InForce();
  if (index == 0) {
    return MenuItem{InLanguageOf(s, "順位", "Place"), std::to_string(place_), false, false};
  }
  if (index == 1) {
    return MenuItem{InLanguageOf(s, "スコア", "Score"), std::to_string(score_), false, false};
  }
  // The letters, the one being chosen between brackets.
  std::string letters;
  const std::string& name = entry_.Name();
  // Reads exactly three characters, so the name must never be shorter. Each takes three columns,
  // bracketed or not, which keeps the text's length steady as the cursor moves: AAA with the
  // cursor on the second letter reads " A [A] A ".
  for (int i = 0; i < 3; ++i) {
    const bool at = i == entry_.Cursor() && !entry_.Done();
    letters += at ? "[" : " ";
    letters += name[static_cast<std::size_t>(i)];
    letters += at ? "]" : " ";
  }
  return MenuItem{InLanguageOf(s, "名前", "Name"), letters, false, false};
}

void NameEntryPage::Press(NameEntry::Key key, Overlay& overlay) {
  overlay.Changed();
  // False means the entry goes on. Once it ends, the name is handed over before the resume is
  // requested.
  if (!entry_.Press(key)) return;
  if (actions_.named) actions_.named(entry_.Name());
  overlay.Request(OverlayRequest::Resume);
}

void NameEntryPage::CaptureKey(SDL_Keycode key, Overlay& overlay) {
  switch (key) {
    case SDLK_UP: Press(NameEntry::Key::Up, overlay); break;
    case SDLK_DOWN: Press(NameEntry::Key::Down, overlay); break;
    case SDLK_LEFT: Press(NameEntry::Key::Left, overlay); break;
    case SDLK_RIGHT: Press(NameEntry::Key::Right, overlay); break;
    case SDLK_SPACE: Press(NameEntry::Key::Accept, overlay); break;
    // Enter skips just as Escape does, keeping the name as it stands; only Space accepts.
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_ESCAPE: Press(NameEntry::Key::Skip, overlay); break;
    default: break;
  }
}

void NameEntryPage::CapturePadInput(int input, Overlay& overlay) {
  switch (input) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: Press(NameEntry::Key::Up, overlay); break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: Press(NameEntry::Key::Down, overlay); break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: Press(NameEntry::Key::Left, overlay); break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: Press(NameEntry::Key::Right, overlay); break;
    case SDL_CONTROLLER_BUTTON_A: Press(NameEntry::Key::Accept, overlay); break;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START: Press(NameEntry::Key::Skip, overlay); break;
    default: break;
  }
}

std::string NameEntryPage::Footer() const {
  return InLanguageOf(host_.InForce(), "↑↓ 文字  ←→ 移動  スペース 決定  Enter/Esc そのまま",
                      "Up/Down letter  Left/Right move  Space OK  Enter/Esc keep");
}

}  // namespace host::sdl
