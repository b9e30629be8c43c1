#include "host/sdl/frame_log.h"

#include <cstdlib>
#include <ctime>

namespace host::sdl {

FrameLog::FrameLog() : FrameLog(std::getenv("BELLFIRE_FRAME_LOG")) {}

FrameLog::FrameLog(const char* path) {
  if (path == nullptr || *path == '\0') return;
  file_ = std::fopen(path, "w");
  // A line at a time: a run that is killed keeps every frame it showed.
  if (file_ != nullptr) setvbuf(file_, nullptr, _IOLBF, 0);
}

FrameLog::~FrameLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void FrameLog::Shown(const char* form, const char* source) {
  if (file_ == nullptr) return;
  timespec wall;
  clock_gettime(CLOCK_REALTIME, &wall);
  std::fprintf(file_, "%lld%09ld %s %s\n", static_cast<long long>(wall.tv_sec), wall.tv_nsec,
               form != nullptr ? form : "-", source);
}

}  // namespace host::sdl
