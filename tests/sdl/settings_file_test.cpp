// The player's settings file: what good and damaged files set and which warnings they give, the
// printed settings reading back to the same settings, every key's name reading back to the key,
// and where the file is looked for.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "host/keys.h"
#include "host/sdl/settings_file.h"

namespace {

using host::sdl::ActionOfName;
using host::sdl::Bindings;
using host::sdl::BindingList;
using host::sdl::Language;
using host::sdl::Scale;
using host::sdl::Settings;

// Expected lists are built from keycodes and not from names, so the key rows of the table check
// the name lookup instead of leaning on it. Keys are added in the order written, the order in
// which a warning lists them, as in "P, Pause, Escape".
BindingList Keys(std::initializer_list<SDL_Keycode> keys) {
  BindingList list;
  for (SDL_Keycode key : keys) list.Add(key);
  return list;
}

// Controller inputs have no constants here, so these do go through the lookup by name. The result
// is not checked: pass only names that PadInputOfName knows. That lookup has its own check against
// PadInputName further down.
BindingList Pad(std::initializer_list<const char*> names) {
  BindingList list;
  for (const char* name : names) list.Add(host::sdl::PadInputOfName(name));
  return list;
}

// Returns a reference into s, so assigning to it replaces the action's whole list, defaults
// included. The result of ActionOfName is used as an index unchecked, so the action must be one
// that exists.
BindingList& KeysOf(Settings& s, const char* action) { return s.bindings.keys[ActionOfName(action)]; }
BindingList& PadOf(Settings& s, const char* action) {
  return s.bindings.buttons[ActionOfName(action)];
}

// One row of the table. The text is read under the file name "f", so a warning begins with "f:"
// and the line's number, counted from 1 with headings and comments included.
struct FileCase {
  const char* what;
  // A std::string, because one row has a NUL byte in the middle of its text. That row joins its
  // pieces with + '\0', as a string made from a plain literal would end at the NUL.
  std::string text;
  std::function<void(Settings&)> expected;  // the defaults changed as the file should
  std::vector<std::string> warnings;
};

// A refused value leaves its setting alone and the lines after it still count. The row of long
// lines sits on the limit: a bracket and 198 letters, 199 characters, is too long, while a bracket
// and 197 letters, 198 characters, is still read as a heading. A refused list is refused whole:
// "W, Wobble" does not bind W.
TEST(SettingsFile, GoodAndDamagedFilesSetWhatTheySayAndWarnOncePerProblem) {
  const std::vector<FileCase> cases = {
      {"empty: the defaults", "", [](Settings&) {}, {}},
      {"every single setting",
       "[window]\nfullscreen = true\nscale = fit\ntaskbar = no\npause-on-focus-loss = off\n"
       "[game]\nclean-drawing = yes\nlanguage = en\n"
       "[sound]\nmusic-volume = 0\neffects-volume = 55\n",
       [](Settings& s) {
         // The text uses true, no, off and yes, which all count as truth values. The volume 0 is
         // the lowest allowed value and must not be taken for a missing one.
         s.fullscreen = true;
         s.scale = Scale::Fit;
         s.taskbar = false;
         s.pauseOnFocusLoss = false;
         s.cleanDrawing = true;
         s.language = Language::English;
         s.musicVolume = 0;
         s.effectsVolume = 55;
       },
       {}},
      {"any letter case, blanks, comments, CRLF, a byte order mark",
       "\xEF\xBB\xBF# mine\r\n  [Window]\r\n  FullScreen=TRUE   ; for the big screen\r\n"
       "; nothing\r\n[SOUND]\r\nMusic-Volume :  7\r\n",
       [](Settings& s) {
         // The byte order mark must not spoil the first line, nor the carriage return the values.
         // A colon serves as well as an equals sign, and the text after the semicolon is cut off
         // before "TRUE" is read.
         s.fullscreen = true;
         s.musicVolume = 7;
       },
       {}},
      {"key bindings: several keys, names of two words, the keys named by word, none at all",
       "[keys]\nup = W, Up\nLeft = A , Keypad 4\nfire = x\nSpace = Left Ctrl\n"
       "Z = Comma, Semicolon\nPause =\nX = w\n",
       [](Settings& s) {
         // The list in the file replaces the default keys and is not added to them. The unknown
         // name "fire" costs one warning and disturbs no other line.
         KeysOf(s, "Up") = Keys({SDLK_w, SDLK_UP});
         KeysOf(s, "Left") = Keys({SDLK_a, SDLK_KP_4});
         KeysOf(s, "Space") = Keys({SDLK_LCTRL});
         // These two keys go by words in the file, since a comma separates the names of a list and
         // a semicolon can start a comment.
         KeysOf(s, "Z") = Keys({SDLK_COMMA, SDLK_SEMICOLON});
         // Nothing after the equals sign is a valid, empty list that unbinds the action without a
         // warning. "Down = S," in a later row is different: an empty name within a list is an
         // error and the old binding stays.
         KeysOf(s, "Pause") = BindingList{};
         KeysOf(s, "X") = Keys({SDLK_w});
       },
       {"f:4: [keys] fire = x: no such key of the game (Left Right Up Down Space Enter Z X "
        "Pause)"}},
      {"controller bindings: buttons, stick and trigger halves",
       "[controller]\nSpace = b, +righttrigger\nPause = back\nUp = -righty, dpup\n",
       [](Settings& s) {
         // A sign in front of an axis picks one half of it, so a stick direction or a pulled
         // trigger is bound like a button.
         PadOf(s, "Space") = Pad({"b", "+righttrigger"});
         PadOf(s, "Pause") = Pad({"back"});
         PadOf(s, "Up") = Pad({"-righty", "dpup"});
       },
       {}},
      {"bad values keep the setting as it was, one warning each",
       "[window]\nfullscreen = maybe\nscale = 2\n[sound]\nmusic-volume = 101\n"
       "effects-volume = -1\nmusic-volume = 5x\n[game]\nlanguage = fr\n",
       [](Settings&) {},
       {"f:2: [window] fullscreen = maybe: not true or false (it stays false)",
        "f:3: [window] scale = 2: not integer or fit (it stays integer)",
        "f:5: [sound] music-volume = 101: not a whole number from 0 to 100 (it stays 100)",
        "f:6: [sound] effects-volume = -1: not a whole number from 0 to 100 (it stays 100)",
        "f:7: [sound] music-volume = 5x: not a whole number from 0 to 100 (it stays 100)",
        "f:9: [game] language = fr: not ja or en (it stays ja)"}},
      {"a list with a name that is no key or button keeps the whole binding",
       "[keys]\nUp = W, Wobble\nDown = S,\n[controller]\nSpace = a, -lefttrigger\n",
       [](Settings&) {},
       {"f:2: [keys] Up = W, Wobble: no key is called \"Wobble\" (it stays Up)",
        "f:3: [keys] Down = S,: an empty key name in the list (it stays Down)",
        "f:5: [controller] Space = a, -lefttrigger: no controller button is called "
        "\"-lefttrigger\" (it stays a)"}},
      {"too many keys for one binding",
       "[keys]\nSpace = A, B, C, D, E, F, G, H, I\n", [](Settings&) {},
       {"f:2: [keys] Space = A, B, C, D, E, F, G, H, I: more than 8 keys (it stays Space)"}},
      {"unknown settings and sections, and a setting out of its section",
       "fullscreen = true\n[window]\ncolour = blue\nUp = W\n[extras]\nmusic-volume = 1\n"
       "[sound]\neffects-volume = 20\n",
       [](Settings& s) { s.effectsVolume = 20; },
       {"f:1: fullscreen = true: no such setting here: it belongs in [window]",
        "f:3: [window] colour = blue: no such setting",
        "f:4: [window] Up = W: no such setting here: it belongs in [keys]",
        "f:6: [extras] music-volume = 1: no such setting here: it belongs in [sound]"}},
      {"lines that are no settings; an open section heading still counts",
       "[window]\nthis is not a setting\n[sound\nmusic-volume = 30\n  indented = a continuation?\n",
       [](Settings& s) { s.musicVolume = 30; },
       {"f:2: not a setting (NAME = VALUE), a [section] or a comment",
        "f:3: a section heading without its ] (taken as closed)",
        "f:5: [sound] indented = a continuation?: no such setting"}},
      {"a damaged file: a NUL byte and lines too long, the rest still read",
       std::string("[sound]\nmusic-volume = 1") + '\0' + " 0\neffects-volume = " +
           std::string(300, '9') + "\neffects-volume = 3\n[" + std::string(198, 'x') + "\n[" +
           std::string(197, 'x') + "\nmusic-volume = 4\n",
       [](Settings& s) { s.effectsVolume = 3; },
       {"f:2: a NUL byte: the file is damaged", "f:3: a line too long for a setting",
        "f:5: a line too long for a setting",
        "f:6: a section heading without its ] (taken as closed)",
        // inih keeps the first 49 characters of a section's name.
        "f:7: [" + std::string(49, 'x') + "] music-volume = 4: no such setting here: it "
        "belongs in [sound]"}},
      {"control characters of a damaged line are not repeated in its warning",
       "[sound]\nmusic-volume = \x1b[2J\x07\n", [](Settings&) {},
       {"f:2: [sound] music-volume = ?[2J?: not a whole number from 0 to 100 (it stays 100)"}},
      {"key names with a control character or bytes that are no UTF-8 name no key; a letter "
       "of another alphabet is its own key",
       "[keys]\nUp = \x01\nDown = S, \xe8\nLeft = \xf7\xbf\xbf\xbf\nRight = \xc2\x85\n"
       "Z = \xc3\xa9\n",
       [](Settings& s) { KeysOf(s, "Z") = Keys({0xE9}); },
       {"f:2: [keys] Up = ?: no key is called \"?\" (it stays Up)",
        "f:3: [keys] Down = S, ?: no key is called \"?\" (it stays Down)",
        "f:4: [keys] Left = ????: no key is called \"????\" (it stays Left)",
        "f:5: [keys] Right = ??: no key is called \"??\" (it stays Right)"}},
      {"the window's own keys are bound to no key of the game; Alt and Enter alone are",
       "[keys]\nSpace = F11\nPause = F11, P\nEnter = Alt+Enter\nX = alt + f4\n"
       "Up = Right Alt+Keypad Enter\nZ = Left Alt, Return\n",
       [](Settings& s) { KeysOf(s, "Z") = Keys({SDLK_LALT, SDLK_RETURN}); },
       {"f:2: [keys] Space = F11: F11 stays the window's key (it switches fullscreen): no key "
        "of the game can be bound to it (it stays Space)",
        "f:3: [keys] Pause = F11, P: F11 stays the window's key (it switches fullscreen): no "
        "key of the game can be bound to it (it stays P, Pause, Escape)",
        "f:4: [keys] Enter = Alt+Enter: Alt+Enter stays the window's key (it switches "
        "fullscreen): no key of the game can be bound to it (it stays Return, Keypad Enter)",
        "f:5: [keys] X = alt + f4: Alt+F4 stays the window's key (it quits): no key of the "
        "game can be bound to it (it stays X)",
        "f:6: [keys] Up = Right Alt+Keypad Enter: Alt+Enter stays the window's key (it "
        "switches fullscreen): no key of the game can be bound to it (it stays Up)"}},
      {"a later line wins over an earlier one",
       "[sound]\nmusic-volume = 10\nmusic-volume = 20\n[keys]\nUp = W\nUp = I\n",
       [](Settings& s) {
         s.musicVolume = 20;
         KeysOf(s, "Up") = Keys({SDLK_i});
       },
       {}},
  };
  for (const FileCase& c : cases) {
    // New settings and warnings for each row, so that no row sees what another one left.
    Settings read;
    std::vector<std::string> warnings;
    host::sdl::ReadSettings(c.text, "f", read, warnings);
    Settings expected;
    // The row's function starts from the defaults, so an empty one claims that the file changed
    // nothing.
    c.expected(expected);
    // Checked with EXPECT so that one failing row does not hide the rest. The settings are printed
    // as file text to show which of them differs.
    EXPECT_TRUE(read == expected) << c.what << "; read back as:\n"
                                  << host::sdl::SettingsFileText(read);
    EXPECT_EQ(warnings, c.warnings) << c.what;
  }
}

TEST(SettingsFile, ABinaryFileGivesAFewWarningsAndTheDefaults) {
  std::string junk;
  std::uint32_t x = 12345;
  for (int i = 0; i < 20000; ++i) {
    // Unsigned arithmetic wraps at 32 bits, and the fixed start gives the same junk in every run.
    // The top byte is used because the low bits of such a generator repeat after a short time.
    x = x * 1103515245 + 12345;
    junk += static_cast<char>(x >> 24);
  }
  Settings read;
  std::vector<std::string> warnings;
  host::sdl::ReadSettings(junk, "junk", read, warnings);
  // This has to stop the test, because back() below may not be called on an empty vector.
  ASSERT_FALSE(warnings.empty());
  // At most twenty problems are named, then how many more there were.
  EXPECT_LE(warnings.size(), 21u);
  EXPECT_NE(warnings.back().find("more problems not shown"), std::string::npos) << warnings.back();
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // warning begins with the file's name. The closing line with the count must do so too.
  for (const std::string& w : warnings) EXPECT_EQ(w.rfind("junk:", 0), 0u) << w;
}

TEST(SettingsFile, PrintedSettingsReadBackToTheSameSettings) {
  Settings changed;
  changed.fullscreen = true;
  changed.scale = Scale::Fit;
  changed.taskbar = false;
  changed.pauseOnFocusLoss = false;
  changed.cleanDrawing = true;
  changed.language = Language::English;
  changed.musicVolume = 0;
  changed.effectsVolume = 99;
  KeysOf(changed, "Up") = Keys({SDLK_w, SDLK_UP, SDLK_KP_8});
  // Comma, semicolon and equals sign all mean something in the file's syntax, so they show whether
  // the printed names survive being read again.
  KeysOf(changed, "Space") = Keys({SDLK_COMMA, SDLK_SEMICOLON, SDLK_LSHIFT, SDLK_EQUALS});
  // An empty list must be printed as an empty setting. If it were left out, reading would keep the
  // binding already there.
  KeysOf(changed, "Pause") = BindingList{};
  PadOf(changed, "Enter") = BindingList{};
  PadOf(changed, "Pause") = Pad({"back", "guide", "+lefttrigger", "-rightx", "paddle4"});
  for (const Settings& settings : {Settings{}, changed}) {
    const std::string text = host::sdl::SettingsFileText(settings);
    Settings read;
    // 31 is the volume of neither settings printed here, and F5 is bound to X in neither, so a
    // setting missing from the text would show as a difference.
    read.musicVolume = 31;  // every setting is in the text: nothing of this is left
    KeysOf(read, "X") = Keys({SDLK_F5});
    std::vector<std::string> warnings;
    host::sdl::ReadSettings(text, "printed", read, warnings);
    EXPECT_TRUE(read == settings) << text;
    // The message is built only when the check fails, so front() is never called on an empty
    // vector.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // Comments say what each setting takes.
    EXPECT_NE(text.find("\n# "), std::string::npos);
  }
  EXPECT_NE(host::sdl::SettingsFileText(Settings{}), host::sdl::SettingsFileText(changed));
}

TEST(SettingsFile, EveryKeyAndControllerInputIsNamedAsItReadsBack) {
  // SDL's keyboard (its default layout) on its dummy display.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  int keys = 0;
  std::vector<std::string> shared;
  // Goes by scancode because those are few and consecutive, while keycodes are scattered over a
  // wide range. Scancodes without a key in the layout are skipped.
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    const SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    if (key == SDLK_UNKNOWN) continue;
    const std::string name = host::sdl::KeyName(key);
    // SDL gives two keys one name (the second Return key, 158): the name is the first one's.
    const SDL_Keycode named = host::sdl::KeyOfName(name);
    // A key is excused only if its name leads to another key that really has the same name. A name
    // that leads nowhere is not excused and fails at the parsing below.
    if (named != key && named != 0 && host::sdl::KeyName(named) == name) {
      shared.push_back(name);
      continue;
    }
    ++keys;
    BindingList list;
    std::string why;
    // F11 is named as any key, and stays the window's: no list takes it.
    if (key == SDLK_F11) {
      // The name must still lead to F11, so the refusal comes from the rule about the window's
      // keys and not from an unknown name.
      EXPECT_EQ(named, key);
      EXPECT_FALSE(host::sdl::ParseKeyList("F1, " + name + ", F2", list, why));
      continue;
    }
    // Alone and in a list with others: no key's name can be mistaken for the list's commas.
    ASSERT_TRUE(host::sdl::ParseKeyList("F1, " + name + ", F2", list, why))
        << "scancode " << scancode << " named \"" << name << "\": " << why;
    EXPECT_TRUE(list.Contains(key) && list.Contains(SDLK_F1) && list.Contains(SDLK_F2)) << name;
    // A key given twice is held once: for F1 the text is "F1, F1, F2" and the list has two keys.
    // Other keys make three.
    EXPECT_EQ(list.count, key == SDLK_F1 || key == SDLK_F2 ? 2 : 3) << name;
  }
  SDL_Quit();
  // Keeps the loop from passing by having skipped nearly everything.
  EXPECT_GT(keys, 200);
  EXPECT_EQ(shared, std::vector<std::string>{"Return"});
  for (int input = 0; input < host::sdl::kPadInputs; ++input) {
    const std::string name = host::sdl::PadInputName(input);
    // PadInputName has names for these two halves as well, but reading refuses them, as the row
    // with "-lefttrigger" shows, so they cannot read back.
    if (name == "-lefttrigger" || name == "-righttrigger") continue;  // triggers pull one way
    EXPECT_EQ(host::sdl::PadInputOfName(name), input) << name;
  }
  // The game's eight keys and the pause are the names of the bindings.
  for (const auto& key : host::keys::kGameKeys) {
    // Ties each action to the key code the game itself uses, so a binding cannot end up pressing a
    // different key of the game.
    EXPECT_EQ(host::sdl::ActionKeyCode(ActionOfName(key.name)), key.code) << key.name;
  }
  EXPECT_EQ(ActionOfName("pause"), host::sdl::kPauseAction);
}

// The defaults are written out here, and warnings in the table above quote several of them ("it
// stays P, Pause, Escape"). Changing a default means changing both.
TEST(SettingsFile, DefaultBindingsAreTheGamesOwnKeys) {
  const Bindings b = host::sdl::DefaultBindings();
  EXPECT_EQ(b.keys[ActionOfName("Enter")], Keys({SDLK_RETURN, SDLK_KP_ENTER}));
  EXPECT_EQ(b.keys[ActionOfName("Z")], Keys({SDLK_z}));
  EXPECT_EQ(b.keys[ActionOfName("Pause")], Keys({SDLK_p, SDLK_PAUSE, SDLK_ESCAPE}));
  EXPECT_EQ(b.buttons[ActionOfName("Left")], Pad({"dpleft", "-leftx"}));
  EXPECT_EQ(b.buttons[ActionOfName("Space")], Pad({"a"}));
}

// One environment and the path it must give. An empty path means that there is no folder to look
// in.
struct PathCase {
  const char* xdgConfigHome;  // null: unset
  const char* home;
  std::string expected;
};

// XDG_CONFIG_HOME counts only if it is an absolute path. Unset, empty or relative, it gives way to
// .config under HOME, so "relative/cfg" with /home/p leads to /home/p/.config.
TEST(SettingsFile, IsLookedForInTheUsersConfigurationFolder) {
  const std::vector<PathCase> cases = {
      {"/cfg", "/home/p", "/cfg/bellfire/bellfire.conf"},
      {nullptr, "/home/p", "/home/p/.config/bellfire/bellfire.conf"},
      {"", "/home/p", "/home/p/.config/bellfire/bellfire.conf"},
      {"relative/cfg", "/home/p", "/home/p/.config/bellfire/bellfire.conf"},
      {nullptr, nullptr, ""},
  };
  // Copied into a string because the pointer from getenv may no longer be good once the loop
  // changes the environment.
  const std::string savedHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  for (const PathCase& c : cases) {
    if (c.xdgConfigHome != nullptr) setenv("XDG_CONFIG_HOME", c.xdgConfigHome, 1);
    else unsetenv("XDG_CONFIG_HOME");
    if (c.home != nullptr) setenv("HOME", c.home, 1);
    else unsetenv("HOME");
    EXPECT_EQ(host::sdl::SettingsFilePath(), c.expected)
        << (c.xdgConfigHome ? c.xdgConfigHome : "(unset)");
  }
  // The environment belongs to the whole process, so tests that run later would otherwise see the
  // values of the last row.
  setenv("HOME", savedHome.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
}

TEST(SettingsFile, NoFileIsTheDefaultsAndAFileThatCannotBeReadIsOneWarning) {
  const std::string folder = testing::TempDir() + "settings_file_test";
  // The result is not looked at: the folder may be left from an earlier run, as only the file in
  // it is removed at the end.
  mkdir(folder.c_str(), 0700);
  Settings settings;
  std::vector<std::string> warnings;
  // A missing file is normal, as for a player who never wrote one, and so gives no warning.
  host::sdl::LoadSettingsFile(folder + "/none.conf", settings, warnings);
  EXPECT_TRUE(settings == Settings{});
  EXPECT_TRUE(warnings.empty());

  host::sdl::LoadSettingsFile(folder, settings, warnings);
  EXPECT_TRUE(settings == Settings{});
  // The vector was not cleared after the first load, so this one warning is the total of both.
  // ASSERT guards the index below.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], folder + ": is a folder, not a settings file");

  const std::string file = folder + "/bellfire.conf";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("[sound]\nmusic-volume = 12\nmusic = loud\n", f);
  // Closing writes out the buffered text; before that the loader could find the file still empty.
  std::fclose(f);
  warnings.clear();
  host::sdl::LoadSettingsFile(file, settings, warnings);
  EXPECT_EQ(settings.musicVolume, 12);
  EXPECT_EQ(warnings, std::vector<std::string>{file + ":3: [sound] music = loud: no such setting"});
  std::remove(file.c_str());
}

}  // namespace
