// The window picture straight to a Wayland compositor in shared memory (wl_shm). SDL has no window
// surface of its own on Wayland; its renderers there go through OpenGL, which on a desktop without
// a GPU is a software rasteriser costing several times the game's own work. The buffers are
// attached to the wl_surface of SDL's window, which SDL otherwise leaves alone.
#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>

struct wl_buffer;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_shm;
struct wl_surface;

namespace host::sdl {

class WaylandOutput {
 public:
  WaylandOutput() = default;
  WaylandOutput(const WaylandOutput&) = delete;
  WaylandOutput& operator=(const WaylandOutput&) = delete;
  ~WaylandOutput();

  // False when the window is not a Wayland one or its compositor offers no shared memory.
  bool Open(SDL_Window* window);

  // The pixels (0x00RRGGBB, `pitch` bytes a row) of a w × h buffer that the compositor does not
  // hold, or null when it holds every one (or none can be made). The buffer holds an older
  // picture: `whole` when it holds nothing of use (new, or told so), else `missed[0..missedCount)`
  // are the areas (in the caller's units, as given to Commit) that changed since it was drawn.
  std::uint32_t* Begin(int w, int h, int& pitch, bool& whole, const SDL_Rect*& missed,
                       int& missedCount);
  // Shows the buffer of the last Begin(); `damage` names the rectangles (buffer pixels) that differ
  // from what was shown before, `changed` the same areas in the caller's units for the other
  // buffers to catch up on (or, with `all`, all of them is new).
  void Commit(const SDL_Rect* damage, int count, const SDL_Rect* changed, int changedCount,
              bool all);

  // For the listeners.
  void Bind(wl_registry* registry, std::uint32_t name, const char* interface);
  void Released(wl_buffer* buffer);

 private:
  struct Slot {
    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;
    std::size_t bytes = 0;
    int w = 0, h = 0, pitch = 0;
    bool held = false;  // attached and not released by the compositor yet
    // What changed since the buffer was last drawn: everything, or these areas.
    bool whole = true;
    static constexpr int kMaxMissed = 32;
    std::array<SDL_Rect, kMaxMissed> missed{};
    int missedCount = 0;
  };
  void Free(Slot& slot);
  bool Make(Slot& slot, int w, int h);
  Slot* FreeSlot(int w, int h);

  wl_display* display_ = nullptr;
  wl_surface* surface_ = nullptr;
  wl_event_queue* queue_ = nullptr;  // the releases of our buffers, apart from SDL's events
  wl_shm* shm_ = nullptr;
  static constexpr int kSlots = 3;
  std::array<Slot, kSlots> slots_{};
  Slot* drawing_ = nullptr;
};

}  // namespace host::sdl
