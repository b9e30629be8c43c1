/*
 * Builds the rows, footers and reactions of the pause menu and of the option, binding and control
 * pages below it. The pages keep no copy of the settings: each text is made from host_.InForce()
 * when asked for, and a change is made on a copy that goes to host_.Change(). Row numbers tie the
 * methods together, so Item and Activate of a page must agree on what each index means. Binding
 * takes two steps: Activate marks an action as waiting, and a later capture call binds the input
 * and ends the wait.
 */
#include "host/sdl/option_pages.h"

#include <algorithm>

namespace host::sdl {

namespace {

const char* OnOff(const Settings& s, bool on) {
  return on ? InLanguageOf(s, "オン", "on") : InLanguageOf(s, "オフ", "off");
}

// The actions as a player calls them.
const char* ActionLabel(const Settings& s, int action) {
  // Indexed by action number, so both tables must keep the order of the actions in the bindings.
  static const char* const kJapanese[kActions] = {"左", "右", "上", "下", "ショット (Space)",
                                                  "スタート (Enter)", "速く (Z)", "遅く (X)",
                                                  "一時停止"};
  static const char* const kEnglish[kActions] = {"Left", "Right", "Up", "Down", "Fire (Space)",
                                                 "Start (Enter)", "Faster (Z)", "Slower (X)",
                                                 "Pause"};
  return InLanguageOf(s, kJapanese[action], kEnglish[action]);
}

// `keys` picks how the inputs are named, since key codes and controller inputs are both plain
// integers in the list.
std::string ListText(const Settings& s, const BindingList& list, bool keys) {
  if (list.count == 0) return InLanguageOf(s, "なし", "none");
  std::string text;
  for (int i = 0; i < list.count; ++i) {
    if (i > 0) text += ", ";
    text += keys ? KeyName(list.inputs[i]) : PadInputName(list.inputs[i]);
  }
  return text;
}

// Binds `input` alone to `action` in `lists`, taking it from any other action.
void Bind(std::array<BindingList, kActions>& lists, int action, std::int32_t input,
          const Settings& s, const std::string& name, std::string& clash) {
  // Emptied first, so an empty `clash` afterwards means that no other action lost the input.
  clash.clear();
  for (int other = 0; other < kActions; ++other) {
    // The action's own list is skipped because it is replaced as a whole at the end.
    if (other == action || !lists[other].Contains(input)) continue;
    // The other action's list is rebuilt without the input, its remaining inputs in their old
    // order.
    BindingList kept;
    for (int i = 0; i < lists[other].count; ++i) {
      if (lists[other].inputs[i] != input) kept.Add(lists[other].inputs[i]);
    }
    lists[other] = kept;
    if (!clash.empty()) clash += "; ";
    // Taking A from Left, where it was the sole key, gives "A was Left's: moved (Left has no key
    // now)". Several losing actions are joined with "; ".
    clash += name + InLanguageOf(s, " は ", " was ") + ActionLabel(s, other) +
             InLanguageOf(s, " から移しました", "'s: moved");
    if (kept.count == 0) {
      clash += InLanguageOf(s, " (", " (") + std::string(ActionLabel(s, other)) +
               InLanguageOf(s, " はキーなし)", " has no key now)");
    }
  }
  // The new input replaces all that the action had before; it is not added to them.
  BindingList only;
  only.Add(input);
  lists[action] = only;
}

// The order here is the order of the rows on the page, and kOptionItems, being last, is their
// number. A new row needs its case in Item, and in Step or Activate according to what it does.
enum OptionItem {
  kFullscreen, kScale, kFrame, kMusic, kEffects, kClean, kLanguage, kFocus, kTaskbar, kKeys,
  kButtons, kDefaults, kDone, kOptionItems
};

}  // namespace

std::string BoundKeysText(const Settings& settings, int action) {
  return ListText(settings, settings.bindings.keys[action], true);
}

std::string BoundButtonsText(const Settings& settings, int action) {
  return ListText(settings, settings.bindings.buttons[action], false);
}

// Works on a copy and leaves `bindings` as it was. `settings` serves only for the wording of
// `clash`.
Bindings BindKey(const Bindings& bindings, int action, std::int32_t key, const Settings& settings,
                 std::string& clash) {
  Bindings b = bindings;
  Bind(b.keys, action, key, settings, KeyName(key), clash);
  return b;
}

// Only the button lists are searched, so a controller input never takes anything from the keys,
// nor a key from the buttons.
Bindings BindPadInput(const Bindings& bindings, int action, std::int32_t input,
                      const Settings& settings, std::string& clash) {
  Bindings b = bindings;
  Bind(b.buttons, action, input, settings, PadInputName(input), clash);
  return b;
}

// ---- Bindings ----

std::string BindingsPage::Title() const {
  const Settings& s = host_.InForce();
  return device_ == Device::Keyboard ? InLanguageOf(s, "キーの割り当て", "Keys")
                                     : InLanguageOf(s, "コントローラーの割り当て", "Controller");
}

// Rows 0 to kActions - 1 are the actions and row kActions is Back. The waiting action shows a
// prompt in place of its bindings.
MenuItem BindingsPage::Item(int index) const {
  const Settings& s = host_.InForce();
  if (index == kActions) return MenuItem{InLanguageOf(s, "戻る", "Back"), "", true, false};
  MenuItem item{ActionLabel(s, index), "", true, false};
  if (index == waiting_) {
    item.value = device_ == Device::Keyboard ? InLanguageOf(s, "キーを押してください…", "press a key...")
                                             : InLanguageOf(s, "ボタンを押してください…", "press a button...");
  } else {
    item.value = device_ == Device::Keyboard ? BoundKeysText(s, index) : BoundButtonsText(s, index);
  }
  return item;
}

void BindingsPage::Activate(int index, Overlay& overlay) {
  if (index == kActions) {
    overlay.Back();
    return;
  }
  // From here Capturing() is true, until a capture or Left sets this back to -1.
  waiting_ = index;
  said_.clear();
}

// Drops a pending wait together with the last message, so that neither is still there when the
// page is opened again.
void BindingsPage::Left(Overlay&) {
  waiting_ = -1;
  said_.clear();
}

void BindingsPage::CaptureKey(SDL_Keycode key, Overlay& overlay) {
  const Settings& s = host_.InForce();
  const int action = waiting_;
  // Ended before any of the returns below, so every key finishes the wait, whether it gets bound
  // or not.
  waiting_ = -1;
  overlay.Changed();
  // Escape is caught before the binding, so it cannot be bound from this page.
  if (key == SDLK_ESCAPE || action < 0) {
    said_ = InLanguageOf(s, "取り消しました", "Cancelled: nothing changed");
    return;
  }
  // On the controller page any other key ends the wait and changes no binding.
  if (device_ != Device::Keyboard) return;
  // A key must have a name, and that name must lead back to the same key; otherwise it is refused
  // and the bindings stay as they are.
  if (KeyName(key).empty() || KeyOfName(KeyName(key)) != key) {
    said_ = InLanguageOf(s, "このキーは割り当てられません", "That key cannot be bound");
    return;
  }
  Settings changed = s;
  std::string clash;
  changed.bindings = BindKey(s.bindings, action, key, s, clash);
  host_.Change(changed);
  // Empty when the key was free, and the footer then falls back to its usual hint.
  said_ = clash;
}

void BindingsPage::CapturePadInput(int input, Overlay& overlay) {
  const Settings& s = host_.InForce();
  const int action = waiting_;
  // Tested before the wait is ended: a controller input on the keyboard page leaves that page
  // waiting for its key.
  if (device_ != Device::Controller || action < 0) return;
  waiting_ = -1;
  overlay.Changed();
  Settings changed = s;
  std::string clash;
  changed.bindings = BindPadInput(s.bindings, action, input, s, clash);
  host_.Change(changed);
  said_ = clash;
}

// The first that applies is shown: a failed save, how to cancel a wait, the result of the last
// binding, the general hint. A failed save thus hides the others for as long as it lasts.
std::string BindingsPage::Footer() const {
  const Settings& s = host_.InForce();
  if (!host_.SaveProblem().empty()) return host_.SaveProblem();
  if (waiting_ >= 0) return InLanguageOf(s, "Escape で取り消し", "Escape cancels");
  if (!said_.empty()) return said_;
  return device_ == Device::Keyboard
             ? InLanguageOf(s, "Enter: キーを割り当てる", "Enter, then press the key to bind")
             : InLanguageOf(s, "Enter: ボタンを割り当てる", "Enter, then press the button to bind");
}

// ---- Options ----

std::string OptionsPage::Title() const { return InLanguageOf(host_.InForce(), "設定", "Options"); }

int OptionsPage::ItemCount() const { return kOptionItems; }

MenuItem OptionsPage::Item(int index) const {
  const Settings& s = host_.InForce();
  // For rows whose value Step can change; the last flag sets them apart from the rows that open a
  // page or act, which pass false.
  const auto choice = [](const char* label, std::string value) {
    return MenuItem{label, std::move(value), true, true};
  };
  switch (index) {
    case kFullscreen:
      return choice(InLanguageOf(s, "フルスクリーン", "Fullscreen"), OnOff(s, s.fullscreen));
    case kScale:
      return choice(InLanguageOf(s, "拡大", "Scale"),
                    s.scale == Scale::Fit ? InLanguageOf(s, "画面に合わせる", "fit")
                                          : InLanguageOf(s, "整数倍", "whole factors"));
    case kFrame:
      // The row speaks of the frame and the setting of its absence, hence the negation.
      return choice(InLanguageOf(s, "ウィンドウの枠", "Window frame"), OnOff(s, !s.borderless));
    case kMusic:
      return choice(InLanguageOf(s, "音楽の音量", "Music volume"), std::to_string(s.musicVolume));
    case kEffects:
      return choice(InLanguageOf(s, "効果音の音量", "Effects volume"),
                    std::to_string(s.effectsVolume));
    case kClean:
      return choice(InLanguageOf(s, "きれいな描画 (次の画面から)", "Clean drawing (from the next screen)"), OnOff(s, s.cleanDrawing));
    case kLanguage:
      // Each language is named in itself, whatever language is in force, so that a player can
      // recognise their own.
      return choice(InLanguageOf(s, "言語", "Language"),
                    s.language == Language::English ? "English" : "日本語");
    case kFocus:
      return choice(InLanguageOf(s, "フォーカスを失うと一時停止", "Pause on focus loss"),
                    OnOff(s, s.pauseOnFocusLoss));
    case kTaskbar:
      return choice(InLanguageOf(s, "タスクバーに表示 (次の起動から)", "Task bar (from the next start)"),
                    OnOff(s, s.taskbar));
    case kKeys:
      return MenuItem{InLanguageOf(s, "キーの割り当て…", "Keys..."), "", true, false};
    case kButtons:
      return MenuItem{InLanguageOf(s, "コントローラーの割り当て…", "Controller..."), "", true, false};
    case kDefaults:
      return MenuItem{InLanguageOf(s, "初期設定に戻す", "Back to defaults"), "", true, false};
    case kDone:
      return MenuItem{InLanguageOf(s, "戻る", "Back"), "", true, false};
    default:
      return MenuItem{};
  }
}

// Changes one setting on a copy and hands the whole to the host. Rows without a value return
// before that, so Left or Right on them applies and saves nothing.
void OptionsPage::Step(int index, int step) {
  Settings s = host_.InForce();
  // Ten per step, held within 0 to 100: 95 goes up to 100, not 105, and 5 goes down to 0.
  const auto volume = [step](int v) { return std::clamp(v + step * 10, 0, 100); };
  switch (index) {
    // With two states the direction does not matter: a step either way switches to the other one.
    case kFullscreen: s.fullscreen = !s.fullscreen; break;
    case kScale: s.scale = s.scale == Scale::Fit ? Scale::Integer : Scale::Fit; break;
    case kFrame: s.borderless = !s.borderless; break;
    case kMusic: s.musicVolume = volume(s.musicVolume); break;
    case kEffects: s.effectsVolume = volume(s.effectsVolume); break;
    case kClean: s.cleanDrawing = !s.cleanDrawing; break;
    case kLanguage:
      s.language = s.language == Language::English ? Language::Japanese : Language::English;
      break;
    case kFocus: s.pauseOnFocusLoss = !s.pauseOnFocusLoss; break;
    case kTaskbar: s.taskbar = !s.taskbar; break;
    default: return;
  }
  host_.Change(s);
}

void OptionsPage::Activate(int index, Overlay& overlay) {
  switch (index) {
    case kKeys: overlay.Open(keys_); return;
    case kButtons: overlay.Open(buttons_); return;
    case kDefaults: {
      // A fresh Settings replaces everything, including the language and both sets of bindings,
      // which this page does not list itself.
      Settings defaults;
      host_.Change(defaults);
      return;
    }
    case kDone: overlay.Back(); return;
    // Enter on a volume is one step up; at 100 it stays there and does not wrap to 0.
    case kMusic: case kEffects: Step(index, 1); return;
    default: Step(index, 1); return;
  }
}

void OptionsPage::Adjust(int index, int step, Overlay&) { Step(index, step); }

// Sent for each selected row, so moving from a volume to another row also turns the sound off
// again.
void OptionsPage::Selected(int index, Overlay&) {
  host_.HearSound(index == kMusic || index == kEffects);
}

// Needed when the page is left from a volume row, where no other selection would turn the sound
// off.
void OptionsPage::Left(Overlay&) { host_.HearSound(false); }

std::string OptionsPage::Footer() const {
  if (!host_.SaveProblem().empty()) return host_.SaveProblem();
  return InLanguageOf(host_.InForce(), "← → で変更、変更はすぐに保存されます",
                      "Left and Right change a setting; it is saved at once");
}

// ---- Controls ----

std::string ControlsPage::Title() const { return InLanguageOf(host_.InForce(), "操作", "Controls"); }

// The game's keys with their keys and buttons, then the window's own.
int ControlsPage::ItemCount() const { return kActions + 4; }

// The first kActions rows follow the bindings in force; the three after them are fixed texts for
// controls that are not in the bindings, and the last is Back.
MenuItem ControlsPage::Item(int index) const {
  const Settings& s = host_.InForce();
  if (index < kActions) {
    std::string value = BoundKeysText(s, index);
    // Buttons are added only when there are some, while an action without keys still reads "none".
    if (s.bindings.buttons[index].count > 0) value += " / " + BoundButtonsText(s, index);
    return MenuItem{ActionLabel(s, index), value, false, false};
  }
  switch (index - kActions) {
    case 0: return MenuItem{InLanguageOf(s, "フルスクリーン", "Fullscreen"), "F11, Alt+Enter", false, false};
    case 1:
      return MenuItem{InLanguageOf(s, "終了", "Quit"),
                      InLanguageOf(s, "終了ボタン, Alt+F4", "the quit button, Alt+F4"), false, false};
    case 2:
      return MenuItem{InLanguageOf(s, "このメニュー", "This menu"),
                      InLanguageOf(s, "一時停止のキー", "the pause keys"), false, false};
    default: return MenuItem{InLanguageOf(s, "戻る", "Back"), "", true, false};
  }
}

std::string ControlsPage::Footer() const {
  return InLanguageOf(host_.InForce(), "割り当ては 設定 → キーの割り当て で変えられます",
                      "Options, then Keys, changes them");
}

// ---- The pause menu ----

bool PauseMenu::AddEntry(const char* japanese, const char* english, OverlayPage& page) {
  // A full menu refuses the entry and stays unchanged. The page and both labels are kept as
  // pointers, so they must live as long as the menu uses them.
  if (added_ == kMaxEntries) return false;
  entries_[added_++] = Entry{japanese, english, &page};
  return true;
}

MenuItem PauseMenu::Item(int index) const {
  const Settings& s = host_.InForce();
  switch (index) {
    case 0: return MenuItem{InLanguageOf(s, "再開", "Resume"), "", true, false};
    case 1: return MenuItem{InLanguageOf(s, "設定", "Options"), "", true, false};
    case 2: return MenuItem{InLanguageOf(s, "操作", "Controls"), "", true, false};
    default: break;
  }
  // Added entries start at row 3 and Quit follows the last of them: with two added, rows 3 and 4
  // are theirs and row 5 is Quit.
  if (index - 3 < added_) {
    const Entry& e = entries_[index - 3];
    return MenuItem{InLanguageOf(s, e.japanese, e.english), "", true, false};
  }
  return MenuItem{InLanguageOf(s, "終了", "Quit"), "", true, false};
}

// Uses the same row layout as Item. Pages are opened on the overlay directly, while Resume and
// Quit are passed on as requests.
void PauseMenu::Activate(int index, Overlay& overlay) {
  switch (index) {
    case 0: overlay.Request(OverlayRequest::Resume); return;
    case 1: overlay.Open(options_); return;
    case 2: overlay.Open(controls_); return;
    default: break;
  }
  if (index - 3 < added_) {
    overlay.Open(*entries_[index - 3].page);
    return;
  }
  // Reached by any index past the added entries, so a new fixed row needs its own case above and a
  // shift of the 3 here, in Item and in ItemCount.
  overlay.Request(OverlayRequest::Quit);
}

std::string PauseMenu::Footer() const {
  return InLanguageOf(host_.InForce(), "P で再開", "P goes on");
}

}  // namespace host::sdl
