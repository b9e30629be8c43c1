#include "host/headless/headless.h"

#include <algorithm>
#include <cstring>

namespace host::headless {

HeadlessBackend::HeadlessBackend() {
  // Room for a busy frame's records from the start, so that a run's records do not grow (and
  // allocate) whenever a frame has more of them than any frame before.
  constexpr std::size_t kRecordsPerFrame = 64;
  mci.reserve(kRecordsPerFrame);
  spareMci_.reserve(kRecordsPerFrame);
  effects.reserve(kRecordsPerFrame);
  played.reserve(kRecordsPerFrame);
}

void HeadlessBackend::SetScript(std::vector<ScriptedEvent> events) {
  script_ = std::move(events);
  std::stable_sort(script_.begin(), script_.end(),
                   [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
  scriptAt_ = 0;
}

void HeadlessBackend::SetScreenPixels(int width, int height) {
  screenWidth_ = width;
  screenHeight_ = height;
}

void HeadlessBackend::ClearRecords() {
  for (std::string& command : mci) spareMci_.push_back(std::move(command));
  mci.clear();
  mciNotKept = 0;
  effects.clear();
  boxes.clear();
  played.clear();
}

const Picture* HeadlessBackend::Playfield() const {
  if (shown_ == nullptr) return nullptr;
  for (int i = 0; i < shown_->ControlCount(); ++i) {
    const Form::Entry& entry = shown_->ControlAt(i);
    if (entry.kind == Form::Kind::PictureBox) return &static_cast<PictureBox*>(entry.control)->Image;
  }
  return nullptr;
}

void HeadlessBackend::ShowForm(Form& form) {
  if (std::find(open_.begin(), open_.end(), &form) == open_.end()) open_.push_back(&form);
  shown_ = &form;
}

void HeadlessBackend::UnloadForm(Form& form) {
  open_.erase(std::remove(open_.begin(), open_.end(), &form), open_.end());
  if (shown_ == &form) shown_ = open_.empty() ? nullptr : open_.back();
}

void HeadlessBackend::PumpEvents(Form* shown) {
  const long frame = nextFrame++;
  clickedInLastPump = false;
  // Events of frames that had no pump of their own are delivered now, in order.
  while (scriptAt_ < script_.size() && script_[scriptAt_].frame <= frame) {
    const ScriptedEvent event = script_[scriptAt_++];
    if (shown == nullptr) continue;
    switch (event.type) {
      case ScriptedEvent::Type::KeyDown: DeliverKeyDown(*shown, event.keycode, 0); break;
      case ScriptedEvent::Type::KeyUp: DeliverKeyUp(*shown, event.keycode, 0); break;
      case ScriptedEvent::Type::Click: clickedInLastPump = ClickQuitButton(*shown); break;
    }
    // A click ends the program: nothing after it in this pump is delivered.
    if (clickedInLastPump) break;
  }
  if (afterPump) afterPump(frame);
}

void HeadlessBackend::MessageBox(const std::string& message, const std::string& title) {
  if (recording_) boxes.push_back({title, message});
}

void HeadlessBackend::MciCommandSent(const char* command, unsigned long) {
  if (!recording_) return;
  if (mci.size() >= kKeptMciCommands) {
    ++mciNotKept;
    return;
  }
  if (spareMci_.empty()) {
    mci.emplace_back(command);
  } else {
    mci.push_back(std::move(spareMci_.back()));
    spareMci_.pop_back();
    mci.back().assign(command);
  }
}

long HeadlessBackend::CreateEffect(const WavSound&) {
  const long buffer = ++nextBuffer_;
  // The stem of the file the buffer was made from ("Missile.wav" gives "Missile"), in the slot of
  // the oldest buffer named.
  BufferFile& slot = bufferFiles_[nextBufferFile_];
  nextBufferFile_ = (nextBufferFile_ + 1) % kBufferFiles;
  slot.buffer = buffer;
  slot.stem.assign(lastFileRead_, 0, lastFileRead_.rfind('.'));
  return buffer;
}

void HeadlessBackend::EffectCall(const char* routine, long argument, long result) {
  if (!recording_) return;
  effects.push_back({routine, argument, result});
  if (argument != 0 && std::strcmp(routine, "dsPlay") == 0) {
    for (const BufferFile& file : bufferFiles_) {
      if (file.buffer == argument) played.push_back(file.stem);
    }
  }
}

void HeadlessBackend::LoopStarting(Form& form) {
  if (loopStarting) loopStarting(form);
}

}  // namespace host::headless
