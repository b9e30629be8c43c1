// A bare stage screen: black playfield, status line, stage music and the quit button.
#include <string>

#include "engine/state_visitor.h"
#include "platform/input.h"
#include "platform/music.h"
#include "shell/title.h"
#include "stages/stages.h"

namespace bellfire {

namespace {

class MinimalStage : public Screen {
 public:
  MinimalStage(ScreenId id, Screens& screens) : Screen(id, screens) {
    Picture1.Image.Resize(600, 480);
    Picture1.SizeToPicture();
    Picture18.Image.Resize(217, 33, host::kWindowFill);
    Picture18.SizeToPicture();
    Command1.Caption = "終了";
    Command1.Width = 25;
    Command1.Height = 41;
    Command1.Left = 570;
    Label1.Width = 177;
    Label1.Height = 33;
    Label2.Width = 57;
    Label2.Height = 33;
    Label2.Font = host::FontFace::MsPGothic;
    AddPictureBox(Picture1);
    AddButton(Command1, &Picture1);
    AddLabel(Label1);
    AddLabel(Label2);
    AddPictureBox(Picture18);
  }

  ScreenId Form_Load() override {
    GameState& game = screens_.Game();
    // The title is closed only now, when this screen already exists; Unload returns at once if it
    // is not open.
    screens_.Unload(ScreenId::Form1);
    host::Show(*this);
    PlaceWindow(*this);
    Label1.Left = 100;
    Label1.Top = 480;
    Label2.Left = 300;
    Label2.Top = 480;
    Picture18.Left = 380;
    Picture18.Top = 480;
    // Score, lives and energy are read once, before the loop, which does not redraw them.
    Label1.Caption = std::to_string(game.Score);
    Label2.Caption = std::to_string(game.Lives);
    Picture18.Image.FillBox(0, 5, 200, 25, host::QBColor(0));
    // Drawn over the black strip, so the order matters: an energy of 150 colours the left 150
    // pixels and the rest stays black.
    Picture18.Image.FillBox(0, 5, game.Energy, 25, host::QBColor(12));
    StartMusic(game, "Music1.mid");
    host::LoopStarting(*this);
    for (;;) {
      // Called on each pass to keep the music going; reply_ is a member, so it lasts from one pass
      // to the next.
      LoopMusic(game, reply_);
      host::DoEvents();
      // Tested right after the events are pumped, so a click on the quit button ends the loop in
      // the same pass.
      if (endProgram_) return ScreenId::End;
    }
  }
  void picture1_keydown(int keycode, int) override { StageKeyDown(input_, keycode); }
  void picture1_keyup(int keycode, int) override { StageKeyUp(input_, keycode); }
  void Command1_Click() override {
    // The music is stopped here because Form_Load returns without touching it once the flag is
    // set.
    StopMusic(screens_.Game());
    endProgram_ = true;
  }

  host::PictureBox Picture1;
  host::CommandButton Command1;
  host::Label Label1;
  host::Label Label2;
  host::PictureBox Picture18;

 private:
  InputState input_;
  MusicReplyText reply_;
};

}  // namespace

// Every id gets the same class; the id is only handed on to the Screen base.
std::unique_ptr<Screen> MakeStageScreen(ScreenId id, Screens& screens) {
  return std::make_unique<MinimalStage>(id, screens);
}

}  // namespace bellfire
