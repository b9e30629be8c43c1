#include "host/sdl/wayland_output.h"

#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstring>

namespace host::sdl {

namespace {

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t /*version*/) {
  static_cast<WaylandOutput*>(data)->Bind(registry, name, interface);
}
void GlobalRemoved(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener kRegistryListener = {Global, GlobalRemoved};

void BufferReleased(void* data, wl_buffer* buffer) {
  static_cast<WaylandOutput*>(data)->Released(buffer);
}
constexpr wl_buffer_listener kBufferListener = {BufferReleased};

}  // namespace

bool WaylandOutput::Open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
    return false;
  }
  display_ = info.info.wl.display;
  surface_ = info.info.wl.surface;
  if (display_ == nullptr || surface_ == nullptr) return false;
  queue_ = wl_display_create_queue(display_);
  if (queue_ == nullptr) return false;
  // The registry, and so wl_shm and every buffer made from it, on our own queue: SDL's event
  // pump never sees their events, and waiting for them here dispatches none of SDL's.
  auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
  if (wrapped == nullptr) return false;
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue_);
  wl_registry* registry = wl_display_get_registry(wrapped);
  wl_proxy_wrapper_destroy(wrapped);
  if (registry == nullptr) return false;
  wl_registry_add_listener(registry, &kRegistryListener, this);
  wl_display_roundtrip_queue(display_, queue_);
  wl_registry_destroy(registry);
  return shm_ != nullptr;
}

WaylandOutput::~WaylandOutput() {
  for (Slot& slot : slots_) Free(slot);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (queue_ != nullptr) wl_event_queue_destroy(queue_);
}

void WaylandOutput::Bind(wl_registry* registry, std::uint32_t name, const char* interface) {
  if (shm_ == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0) {
    shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  }
}

void WaylandOutput::Released(wl_buffer* buffer) {
  for (Slot& slot : slots_) {
    if (slot.buffer == buffer) slot.held = false;
  }
}

void WaylandOutput::Free(Slot& slot) {
  if (slot.buffer != nullptr) wl_buffer_destroy(slot.buffer);
  if (slot.pixels != nullptr) munmap(slot.pixels, slot.bytes);
  slot = Slot{};
}

bool WaylandOutput::Make(Slot& slot, int w, int h) {
  Free(slot);
  const int pitch = w * 4;
  const std::size_t bytes = static_cast<std::size_t>(pitch) * h;
  const int fd = memfd_create("bellfire-window", MFD_CLOEXEC);
  if (fd < 0) return false;
  void* pixels = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
    pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  if (pixels == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(bytes));
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, w, h, pitch, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);  // the buffer keeps the memory
  close(fd);
  if (buffer == nullptr) {
    munmap(pixels, bytes);
    return false;
  }
  wl_buffer_add_listener(buffer, &kBufferListener, this);
  slot = Slot{buffer, pixels, bytes, w, h, pitch, false};
  return true;
}

WaylandOutput::Slot* WaylandOutput::FreeSlot(int w, int h) {
  for (Slot& slot : slots_) {
    if (!slot.held && slot.buffer != nullptr && slot.w == w && slot.h == h) return &slot;
  }
  // A buffer of another size is of no more use (and one never made is free).
  for (Slot& slot : slots_) {
    if (!slot.held) return Make(slot, w, h) ? &slot : nullptr;
  }
  return nullptr;
}

std::uint32_t* WaylandOutput::Begin(int w, int h, int& pitch, bool& whole,
                                    const SDL_Rect*& missed, int& missedCount) {
  drawing_ = nullptr;
  if (w <= 0 || h <= 0) return nullptr;
  // Releases that SDL's event pump has read; when every buffer is still held (no pump for a
  // while), ask the compositor for those it has let go of since.
  wl_display_dispatch_queue_pending(display_, queue_);
  Slot* slot = FreeSlot(w, h);
  if (slot == nullptr) {
    wl_display_roundtrip_queue(display_, queue_);
    slot = FreeSlot(w, h);
  }
  if (slot == nullptr) return nullptr;
  drawing_ = slot;
  pitch = slot->pitch;
  whole = slot->whole;
  missed = slot->missed.data();
  missedCount = slot->missedCount;
  return static_cast<std::uint32_t*>(slot->pixels);
}

void WaylandOutput::Commit(const SDL_Rect* damage, int count, const SDL_Rect* changed,
                           int changedCount, bool all) {
  if (drawing_ == nullptr) return;
  // This buffer is up to date; the others miss what changed in it.
  drawing_->whole = false;
  drawing_->missedCount = 0;
  for (Slot& slot : slots_) {
    if (&slot == drawing_ || slot.whole) continue;
    if (all) {
      slot.whole = true;
      continue;
    }
    for (int i = 0; i < changedCount; ++i) {
      if (slot.missedCount < Slot::kMaxMissed) {
        slot.missed[static_cast<std::size_t>(slot.missedCount++)] = changed[i];
      } else {
        // Out of room: the last area grows to hold this one too.
        SDL_Rect& last = slot.missed[Slot::kMaxMissed - 1];
        SDL_UnionRect(&last, &changed[i], &last);
      }
    }
  }
  wl_surface_attach(surface_, drawing_->buffer, 0, 0);
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >= 4) {
    for (int i = 0; i < count; ++i) {
      wl_surface_damage_buffer(surface_, damage[i].x, damage[i].y, damage[i].w, damage[i].h);
    }
  } else {
    // A compositor of the first versions takes damage in the window's points only: all of it.
    wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
  }
  wl_surface_commit(surface_);
  drawing_->held = true;
  drawing_ = nullptr;
  wl_display_flush(display_);
}

}  // namespace host::sdl
