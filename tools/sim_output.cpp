/*
 * Reports on a run in two forms: a JSON line for a frame and a picture file of the playfield. For
 * the line, one JsonWriter is handed to the game state and to the screen, which write their own
 * values into it, and the back end's records follow. The order of the calls is the order of the
 * keys.
 */
#include "tools/sim_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/random.h"
#include "host/read_file.h"
#include "tools/sim_state.h"

namespace bellfire::sim {

void PrintFrame(long frame, Screen* screen, GameState& game,
                const host::headless::HeadlessBackend& backend) {
  // Built whole in memory. The inner block must close before the text is written, because
  // JsonWriter's destructor adds the final brace.
  std::string out;
  {
    JsonWriter json(out);
    // The writer's methods take non-const references, the same interface through which Setter
    // changes values, so each value needs a variable to refer to.
    long f = frame;
    json.Long("frame", f);
    std::string name = screen != nullptr ? screen->Name() : "";
    json.Text("screen", name);
    json.BeginObject("game");
    VisitGameState(game, json);
    json.EndObject();
    json.BeginObject("stage");
    // Without a screen the object stays empty, but its key is still there.
    if (screen != nullptr) screen->VisitState(json);
    json.EndObject();
    std::vector<std::string> calls;
    for (const auto& e : backend.effects) {
      calls.push_back(e.routine + " " + std::to_string(e.argument) + " -> " +
                      std::to_string(e.result));
    }
    json.TextArray("mci", backend.mci);
    // A frame of more commands than the back end keeps (the speed measurement of a long
    // sound) says how many more it sent.
    long notKept = backend.mciNotKept;
    if (notKept > 0) json.Long("mci_not_kept", notKept);
    json.TextArray("effects", backend.played);
    json.TextArray("ds_calls", calls);
    std::vector<std::string> boxes;
    for (const auto& b : backend.boxes) boxes.push_back(b.title + ": " + b.message);
    json.TextArray("boxes", boxes);
    long draws = RndDrawCount();
    json.Long("rnd_draws", draws);
    const host::Picture* playfield = backend.Playfield();
    char hash[32];
    // Sixteen hex digits, padded with zeros; all zeros stand for no playfield. Written as text
    // because many JSON readers would round a 64-bit number.
    std::snprintf(hash, sizeof hash, "%016llx",
                  playfield != nullptr ? static_cast<unsigned long long>(playfield->Hash()) : 0ULL);
    std::string text = hash;
    json.Text("playfield", text);
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fputc('\n', stdout);
}

bool WriteSnapshot(const std::string& path, const host::headless::HeadlessBackend& backend) {
  const host::Picture* playfield = backend.Playfield();
  if (playfield == nullptr) return true;
  std::string error;
  const int descriptor = host::OpenOutputFile(path, error);
  std::FILE* file = descriptor >= 0 ? ::fdopen(descriptor, "wb") : nullptr;
  if (descriptor >= 0 && file == nullptr) {
    // The message is made before close, which may change errno. The descriptor is closed by hand
    // only here; otherwise fclose does it.
    error = path + ": " + std::strerror(errno);
    ::close(descriptor);
  }
  bool written = file != nullptr;
  if (written) {
    std::fprintf(file, "P6\n%d %d\n255\n", playfield->Width(), playfield->Height());
    for (host::Colour pixel : playfield->Pixels()) {
      // PPM wants red, green, blue: a pixel 0x123456 becomes the bytes 12, 34, 56.
      const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                    static_cast<unsigned char>(pixel >> 8),
                                    static_cast<unsigned char>(pixel)};
      std::fwrite(rgb, 1, 3, file);
    }
    written = std::ferror(file) == 0;
    // fclose stands first so that it runs even after a write error; its own failure counts, as
    // buffered data may be written only then.
    written = std::fclose(file) == 0 && written;
  }
  if (!written) {
    if (error.empty()) error = path + ": " + std::strerror(errno);
    std::fprintf(stderr, "bellfire-sim: cannot write --snapshot file %s\n", error.c_str());
  }
  return written;
}

}  // namespace bellfire::sim
