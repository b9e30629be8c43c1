// Reading the length of a Standard MIDI File for the MCI service.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/common/play_length.h"

namespace host {

// Length in nanoseconds of a Standard MIDI File: the time of its last end of track under its
// tempo map. False for anything that is not a readable MIDI file, and for a length that cannot
// be stated (over kLongestMciLengthNanos).
bool MidiDurationNanos(const unsigned char* data, std::size_t size, std::int64_t& out,
                       std::string& why);

}  // namespace host
