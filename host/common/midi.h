// Reading the length of a Standard MIDI File for the MCI service.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/common/play_length.h"

namespace host {

// What a MIDI file may ask of the synthesiser, which plays it on the audio thread a period at a
// time: the game's own pieces hold about 5,000 events, 45 at one tick and 12 notes at once. A file
// that asks more is refused as unplayable (no music), so that no piece can stall the sound, the
// game's frames, its pause or its end, or take a great deal of memory.
constexpr std::size_t kMostMidiEvents = 100'000;
constexpr std::size_t kMostMidiEventsAtOnce = 1'000;  // within kMidiMomentNanos of each other
constexpr std::int64_t kMidiMomentNanos = 10'000'000;
constexpr int kMostMidiNotesAtOnce = 256;  // keys held down together, over all channels

// Length in nanoseconds of a Standard MIDI File: the time of its last end of track under its
// tempo map. False for anything that is not a readable MIDI file, for one that asks more than
// the bounds above (or changes its tempo over 512 times), and for a length that cannot be stated
// (over kLongestMciLengthNanos).
bool MidiDurationNanos(const unsigned char* data, std::size_t size, std::int64_t& out,
                       std::string& why);

}  // namespace host
