// The platform the game runs on: windows and controls, drawing, pictures, files, the MCI
// command service, the sound-effect wrapper, the message box and the clock.
//
// The game code speaks only to this header. Two back ends implement it: host/sdl (a real window,
// keyboard, mouse and audio) and host/headless (pixels in memory, scripted keys, recorded calls).
// Exactly one back end is installed at start-up with host::Install().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// ---------------------------------------------------------------------------------------------
// Colours and pictures

using Colour = std::uint32_t;  // 0x00RRGGBB

constexpr Colour Rgb(int r, int g, int b) {
  return (static_cast<Colour>(r) << 16) | (static_cast<Colour>(g) << 8) | static_cast<Colour>(b);
}

// The classic 16-colour palette (QBColor). Index 0 black, 4 red, 7 light grey, 12 bright red...
Colour QBColor(int index);

constexpr Colour kWindowFill = Rgb(0, 192, 192);

// A picture: a block of pixels that stays as drawn until drawn over. Pixels are allocated when the
// picture is sized (at load), never while it is drawn into.
class Picture {
 public:
  Picture() = default;
  Picture(int width, int height, Colour fill = 0) { Resize(width, height, fill); }

  void Resize(int width, int height, Colour fill = 0);
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  Colour At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  // Writable access: the picture counts as drawn into.
  Colour* Row(int y) {
    drawn_ = true;
    return RawRow(y);
  }
  const Colour* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const std::vector<Colour>& Pixels() const { return pixels_; }

  // Opaque block copy (SRCCOPY) of the whole of `source` with its top-left corner at (x, y),
  // clipped at this picture's edges.
  void BitBlt(const Picture& source, int x, int y);

  // Copy of the object in `source` alone, with its top-left corner at (x, y): the black that
  // surrounds the object in its picture is left out, so what lies under it stays (clean drawing).
  // A picture without a known background (see FindBackground) is copied whole, as by BitBlt.
  void TransparentBlt(const Picture& source, int x, int y);

  // Finds the picture's background once, when it is loaded: the pixels no brighter than
  // `kBackgroundLevel` in any channel that join the picture's edge through others like them. Dark
  // pixels inside the object stay part of it. Drawing into the picture later does not change it.
  static constexpr int kBackgroundLevel = 40;
  void FindBackground();
  // Whether the pixel at (x, y) belongs to the object (everything does before FindBackground).
  bool IsObject(int x, int y) const {
    return object_.empty() || object_[static_cast<std::size_t>(y) * width_ + x] != 0;
  }

  // Filled box from the top-left corner (x1, y1) to the bottom-right corner (x2, y2), both
  // included, clipped at the edges. Nothing is filled when the second corner lies left of or above
  // the first (a speed bar longer than its box keeps its red part).
  void FillBox(int x1, int y1, int x2, int y2, Colour colour);

  // 64-bit FNV-1a hash of the pixels.
  std::uint64_t Hash() const;

  // Changes whenever the picture is resized or drawn into, to a value no other picture has had
  // (a copy takes its source's): a window shows the picture again only when its stamp changed.
  // Drawing only marks the picture; the new value is taken when the stamp is next looked at, once
  // however many rows were drawn since (so only the thread that draws may look).
  std::uint64_t Stamp() const {
    if (drawn_) {
      stamp_ = NextStamp();
      drawn_ = false;
    }
    return stamp_;
  }

 private:
  static std::uint64_t NextStamp();
  // The box of this picture that a copy of `source` to (x, y) covers: empty when left >= right or
  // top >= bottom.
  struct Span {
    long long left, top, right, bottom;
  };
  Span CopySpan(const Picture& source, int x, int y) const;
  Colour* RawRow(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  int width_ = 0;
  int height_ = 0;
  std::vector<Colour> pixels_;
  std::vector<std::uint8_t> object_;  // 0xFF where a pixel is the object's; empty: all of it
  // Of each row, the columns from the object's first pixel to just after its last (first == end:
  // none), and whether every pixel between is the object's; empty with object_.
  struct ObjectSpan {
    int first, end;
    bool solid;
  };
  std::vector<ObjectSpan> spans_;
  mutable std::uint64_t stamp_ = 0;
  mutable bool drawn_ = false;  // drawn into since the stamp was last taken
};

// For benchmarks: told of every box filled into and every block copied onto any picture, after
// clipping (widths and heights above 0). Null (the default): nobody is told.
class DrawingObserver {
 public:
  virtual ~DrawingObserver() = default;
  virtual void Filled(const Picture& target, int left, int top, int width, int height,
                      Colour colour) = 0;
  virtual void Copied(const Picture& target, int left, int top, int width, int height,
                      const Picture& source, int sourceLeft, int sourceTop) = 0;
};
void ObserveDrawing(DrawingObserver* observer);

// JPEG pictures. `path` is relative to the program's folder, looked up without regard to letter
// case. On failure `error` names the file and what went wrong.
bool LoadPicture(const std::string& path, Picture& out, std::string& error);
bool LoadPictureFromMemory(const unsigned char* data, std::size_t size, Picture& out,
                           std::string& error);
// A picture built into the program shown as another one (the title in the player's language):
// from now on, loading `original` from memory loads `standIn` instead. A null `standIn` ends it.
void SetPictureStandIn(const unsigned char* original, const unsigned char* standIn,
                       std::size_t standInSize);
// Picture files are looked for in `folder` (relative to the program's folder) first: a picture
// there with the same name is shown instead (the pictures with words in the player's language).
// "" ends it.
void SetPictureFolderStandIn(const std::string& folder);

// ---------------------------------------------------------------------------------------------
// Files (relative to the program's folder, letter case ignored, names in UTF-8)

// Files are looked for in `folder` alone.
void SetProgramFolder(const std::string& folder);
// Files are looked for in "../share/bellfire" relative to `folder`, where an installed game keeps
// them, when that folder exists; otherwise (a program in its build tree) next to the program in
// `folder`. Never in both, and never anywhere else.
void SetInstalledProgramFolder(const std::string& folder);
// The first folder files are looked for in.
const std::string& ProgramFolder();
// The folder of the running program's executable ("." when it cannot be told).
std::string RunningProgramFolder();
// The real path of a file named relative to the program's folder, or "" when there is none.
// Absolute paths and ".." components are refused (they give "").
std::string ResolvePath(const std::string& relative);
bool FileExists(const std::string& relative);
// Reads the whole file into `bytes` (reusing its storage). False with a message on failure,
// including an empty file and one larger than kLargestWholeFile (the game's largest file is a
// fraction of a megabyte; what reads a file whole may keep a few copies of it).
constexpr long kLargestWholeFile = 32L << 20;
bool ReadWholeFile(const std::string& relative, std::vector<unsigned char>& bytes,
                   std::string& error);
// The whole file's bytes as the file is now, as ReadWholeFile gives them (with the same failures),
// but held by the host: a file read this way again is only read from the disk when it changed
// (a fresh look at it differs in device, inode, size, modification or change time, or it changed
// too recently to tell). The bytes stay valid until the next file read.
struct FileImage {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};
bool ReadFileImage(const std::string& relative, FileImage& image, std::string& error);

// ---------------------------------------------------------------------------------------------
// Windows and controls

struct Control {
  int Left = 0, Top = 0, Width = 0, Height = 0;  // pixels of the container
  bool Visible = true;
  bool Enabled = true;
};

// A picture box: shows its picture (AutoSize: the box takes the picture's size).
struct PictureBox : Control {
  Picture Image;
  void SizeToPicture() {
    Width = Image.Width();
    Height = Image.Height();
  }
};

enum class FontFace { MsGothic, MsPGothic };  // "ＭＳ ゴシック", "ＭＳ Ｐゴシック"

// A label with a single-line border and right-aligned bold 20.25 pt text.
struct Label : Control {
  std::string Caption;
  FontFace Font = FontFace::MsGothic;
};

// The push button "終了".
struct CommandButton : Control {
  std::string Caption;
};

// A stretchable image control: its picture is scaled to the control's size.
struct ImageControl : Control {
  const Picture* Source = nullptr;
};

// A screen: one borderless window with its controls. Controls are drawn in the order they were
// added; `Container` of a control placed inside Picture1 (the quit button, Image1) is that box.
class Form {
 public:
  explicit Form(const char* name) : name_(name) {}
  virtual ~Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const char* Name() const { return name_; }

  // Window placement in twips.
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Shown = false;

  void AddPictureBox(PictureBox& box, PictureBox* container = nullptr);
  void AddLabel(Label& label);
  void AddButton(CommandButton& button, PictureBox* container);
  void AddImage(ImageControl& image, PictureBox* container);

  // Events, raised only from inside DoEvents().
  virtual void picture1_keydown(int keycode, int shift) = 0;
  virtual void picture1_keyup(int keycode, int shift) = 0;
  virtual void Command1_Click() = 0;

  // What the back ends need to show the window.
  enum class Kind { PictureBox, Label, Button, Image };
  struct Entry {
    Kind kind;
    Control* control;
    PictureBox* container;
  };
  static constexpr int kMaxControls = 16;
  int ControlCount() const { return count_; }
  const Entry& ControlAt(int i) const { return entries_[i]; }

 private:
  void Add(Kind kind, Control& control, PictureBox* container);
  const char* name_;
  Entry entries_[kMaxControls] = {};
  int count_ = 0;
};

// A control takes the player's clicks only while it and the picture box holding it are visible
// and enabled (the stage 7 ending hides its quit button). Both back ends follow this rule.
bool TakesClick(const Form::Entry& entry);
// Whether the form's quit button takes a click now.
bool QuitButtonTakesClick(const Form& form);
// A click on the form's quit button: runs Command1_Click when the button takes clicks. True when
// it ran.
bool ClickQuitButton(Form& form);

// Shows the form's window (it becomes the one the player sees and the one receiving events).
void Show(Form& form);
// Places the shown window (twips) as Form.Move does.
void Move(Form& form, int left, int top, int width, int height);
// Closes the form's window. The form stops receiving events.
void Unload(Form& form);
int ScreenWidthTwips();
int ScreenHeightTwips();

// Pumps window events once: key events and button clicks are delivered to the shown form.
void DoEvents();

// The modal message box with a warning icon and one OK button; returns when it is closed.
void MsgBoxWarning(const std::string& message, const std::string& title);

// ---------------------------------------------------------------------------------------------
// The reference clock

// Nominal costs on the reference machine, in nanoseconds.
constexpr std::int64_t kBusyCountCostNs = 100;
constexpr std::int64_t kEventPumpCostNs = 1'000'000;
constexpr std::int64_t kMciCommandCostNs = 250'000;

// Reference time since start-up.
std::int64_t ReferenceNanos();
// The seed a stage takes from the time of day (the headless back end gives a fixed one).
std::uint32_t TimeOfDaySeed();
// Executes `counts` empty counts (really, one by one) and charges their nominal cost.
void BusyCount(long counts);

// ---------------------------------------------------------------------------------------------
// The MCI command-string service (mciSendStringA). Returns 0 on success, an error code otherwise.
// The reply (for "status ... mode": "playing" or "stopped") is written left-aligned into `reply`
// (at most replyLength − 1 characters and a terminating zero).
unsigned long mciSendString(const char* command, char* reply, unsigned int replyLength);

// ---------------------------------------------------------------------------------------------
// The sound-effect wrapper library.
long dsInitialize(long windowHandle);
void dsTerminate(long device);
// Makes a buffer from a complete WAV file image in memory (the image may be discarded after the
// call). 0 for anything it cannot play.
long dsCreateDSB(long device, const unsigned char* wavImage, std::size_t imageSize, long flags);
void dsFree(long buffer);
void dsPlay(long buffer);

// A window handle for dsInitialize.
long WindowHandle(const Form& form);

// ---------------------------------------------------------------------------------------------
// Observation hooks for tools (the simulator); the game calls them, the real back end ignores
// them.

// Called by a screen once it has finished its set-up and entry sequence, just before its first
// frame (or the title's first pass).
void LoopStarting(Form& form);

}  // namespace host
