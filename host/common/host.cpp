// The host functions the game calls, the reference clock, and the hand-over to the installed back
// end.
#include <cstdint>
#include <cstring>

#include "host/backend.h"
#include "host/checksum.h"
#include "host/common/replay_hooks.h"

namespace host {

namespace {

// Carries the game's calls for time, forms, input and sound effects to the one installed back end,
// telling the replay hooks of the clock, seed, form and input events on the way. The state here is
// that back end, the form now shown and the reference time, which moves only by fixed charges and
// not by reading a real clock. Install must come before any call that reaches the back end. Events
// travel from DoEvents through the back end's pump to the Deliver functions, which call the form's
// event procedures.
Backend* g_backend = nullptr;
Form* g_shown = nullptr;
std::int64_t g_referenceNanos = 0;

// The new time is stored before the hook and the back end hear of it, so a back end that sleeps
// here works from the time after the charge.
void Charge(std::int64_t nanos) {
  g_referenceNanos += nanos;
  replay::ClockCharged();
  g_backend->ClockAdvanced(g_referenceNanos);
}

}  // namespace

void Install(Backend* backend) { g_backend = backend; }
Backend& Installed() { return *g_backend; }
bool HasBackend() { return g_backend != nullptr; }

// Clock -------------------------------------------------------------------------------------------

std::int64_t ReferenceNanos() { return g_referenceNanos; }

void ChargeMciCommand() { Charge(kMciCommandCostNs); }

void BusyCount(long counts) {
  // The counts really run, one pass of the loop each: the empty statement tells the compiler the
  // count may have changed, so it can neither fold the loop away nor count in bigger steps. The
  // count stays in a register: no load and store of a counter in memory each pass.
  for (long i = 0; i < counts; ++i) asm volatile("" : "+r"(i));
  // One charge covers the whole loop: 1000 counts move the clock once, by 1000 times the cost. A
  // zero or negative count runs no pass and charges nothing.
  if (counts > 0) Charge(static_cast<std::int64_t>(counts) * kBusyCountCostNs);
}

std::uint32_t TimeOfDaySeed() {
  std::uint32_t seed = 0;
  // A replayed seed takes the place of the back end's, which is then not asked; the hook below
  // hears of the seed either way.
  if (!replay::ReplayedSeed(seed)) seed = g_backend->TimeOfDaySeed();
  replay::SeedTaken(seed);
  return seed;
}

// Forms -------------------------------------------------------------------------------------------

void Form::Add(Kind kind, Control& control, PictureBox* container) {
  // Past kMaxControls a control is dropped silently.
  if (count_ >= kMaxControls) return;
  entries_[count_++] = Entry{kind, &control, container};
}
void Form::AddPictureBox(PictureBox& box, PictureBox* container) {
  Add(Kind::PictureBox, box, container);
}
void Form::AddLabel(Label& label) { Add(Kind::Label, label, nullptr); }
void Form::AddButton(CommandButton& button, PictureBox* container) {
  Add(Kind::Button, button, container);
}
void Form::AddImage(ImageControl& image, PictureBox* container) {
  Add(Kind::Image, image, container);
}

// A control inside a picture box needs both itself and that box visible and enabled; a box around
// the box is not looked at.
bool TakesClick(const Form::Entry& entry) {
  const auto takes = [](const Control& control) { return control.Visible && control.Enabled; };
  return takes(*entry.control) && (entry.container == nullptr || takes(*entry.container));
}

bool QuitButtonTakesClick(const Form& form) {
  for (int i = 0; i < form.ControlCount(); ++i) {
    const Form::Entry& entry = form.ControlAt(i);
    // The first button entry decides alone, so the order in which a form adds its buttons matters.
    if (entry.kind == Form::Kind::Button) return TakesClick(entry);
  }
  return false;
}

bool ClickQuitButton(Form& form) {
  if (!QuitButtonTakesClick(form)) return false;
  DeliverClick(form);
  return true;
}

void Show(Form& form) {
  form.Shown = true;
  g_shown = &form;
  replay::FormShown(form);
  g_backend->ShowForm(form);
}

void Move(Form& form, int left, int top, int width, int height) {
  form.Left = left;
  form.Top = top;
  form.Width = width;
  form.Height = height;
  g_backend->FormMoved(form);
}

void Unload(Form& form) {
  form.Shown = false;
  // After Show(B), unloading the earlier form A leaves B receiving events.
  if (g_shown == &form) g_shown = nullptr;
  g_backend->UnloadForm(form);
}

int ScreenWidthTwips() { return g_backend->ScreenWidthTwips(); }
int ScreenHeightTwips() { return g_backend->ScreenHeightTwips(); }

void DoEvents() {
  Charge(kEventPumpCostNs);
  replay::PumpStarting();
  g_backend->PumpEvents(g_shown);
  // g_shown is read afresh, since an event procedure may have shown or unloaded a form during the
  // pump.
  replay::PumpDone(g_shown);
}

void DeliverKeyDown(Form& form, int keycode, int shift) {
  if (replay::KeyEvent(true, keycode)) form.picture1_keydown(keycode, shift);
}

void DeliverKeyUp(Form& form, int keycode, int shift) {
  if (replay::KeyEvent(false, keycode)) form.picture1_keyup(keycode, shift);
}

void DeliverClick(Form& form) {
  replay::ClickEvent();
  form.Command1_Click();
}

void MsgBoxWarning(const std::string& message, const std::string& title) {
  g_backend->MessageBox(message, title);
}

long WindowHandle(const Form& form) {
  // The same for a screen in every run (a recorded run compares its wrapper calls): a hash of
  // the screen's name, never 0.
  const char* name = form.Name() != nullptr ? form.Name() : "";
  const unsigned long hash = Fnv1a32(kFnv1a32Start, name, std::strlen(name));
  // The mask keeps the handle positive even where long has 32 bits, and the low bit rules out
  // zero: a hash of 0x80000000 becomes 0, then 1.
  return static_cast<long>(hash & 0x7FFFFFFF) | 1;
}

void LoopStarting(Form& form) { g_backend->LoopStarting(form); }

// The sound-effect wrapper -----------------------------------------------------------------------

namespace {
long g_nextDevice = 0;
}

long dsInitialize(long windowHandle) {
  // Device numbers count up from 1; a failed opening gives 0 and uses up no number.
  const long device = g_backend->OpenEffects() ? ++g_nextDevice : 0;
  g_backend->EffectCall("dsInitialize", windowHandle, device);
  return device;
}

void dsTerminate(long device) {
  g_backend->EffectCall("dsTerminate", device, 0);
  if (device != 0) g_backend->CloseEffects();
}

long dsCreateDSB(long device, const unsigned char* wavImage, std::size_t imageSize, long flags) {
  long buffer = 0;
  WavSound sound;
  std::string why;
  // Without a device, or with a WAV that does not parse, the buffer stays 0, and the call is still
  // reported below.
  if (device != 0 && ParseWav(wavImage, imageSize, sound, why)) {
    buffer = g_backend->CreateEffect(sound);
  }
  g_backend->EffectCall("dsCreateDSB", flags, buffer);
  return buffer;
}

void dsFree(long buffer) {
  g_backend->EffectCall("dsFree", buffer, 0);
  if (buffer != 0) g_backend->FreeEffect(buffer);
}

void dsPlay(long buffer) {
  g_backend->EffectCall("dsPlay", buffer, 0);
  if (buffer != 0) g_backend->PlayEffect(buffer);
}

void ResetMciDevices();

// The installed back end stays in place.
void ResetHostState() {
  ResetMciDevices();
  g_referenceNanos = 0;
  g_shown = nullptr;
  g_nextDevice = 0;
}

}  // namespace host
