// Sound effects (synthesised to 16-bit PCM WAV) and music (General MIDI files).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gen {

struct Sound {
  std::string file;
  int rate = 44100;
  std::vector<double> samples;  // mono, -1..1
};
std::vector<Sound> make_sounds();
std::vector<uint8_t> wav_bytes(const Sound& s);

// One MIDI event at an absolute tick.
struct MidiEvent {
  uint32_t tick;
  std::vector<uint8_t> data;  // status byte and data, or FF type len data for meta events
};
struct MidiTrack {
  std::vector<MidiEvent> events;
};
struct Song {
  std::string file;
  int ticks_per_quarter = 480;
  std::vector<MidiTrack> tracks;  // track 0: tempo and metre
  uint32_t end_tick = 0;          // every track ends here (a bar line)
};
std::vector<Song> make_songs();
std::vector<uint8_t> midi_bytes(const Song& s);

}  // namespace gen
