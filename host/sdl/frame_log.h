// BELLFIRE_FRAME_LOG=FILE: one line per shown frame, "REALTIME_NS FORM SOURCE" (the wall clock in
// nanoseconds, the shown form's name or "-", and "pump", "clock", "show" or "pause": what presented
// it; "pause" is the paused picture, with its notice).
// For measuring the pace of the shown frames; a plain run writes nothing.
#pragma once

#include <cstdio>

namespace host::sdl {

class FrameLog {
 public:
  // The file BELLFIRE_FRAME_LOG names, if any.
  FrameLog();
  // This file (null or empty: none).
  explicit FrameLog(const char* path);
  ~FrameLog();
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  bool Writing() const { return file_ != nullptr; }
  // A frame of the form named `form` (null: none shown) reached the display.
  void Shown(const char* form, const char* source);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace host::sdl
