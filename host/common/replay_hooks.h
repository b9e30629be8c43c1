// Where the host layer lets a recording or a replay see, or replace, what comes from the outside.
#pragma once

#include <cstdint>

namespace host {
class Form;
}

namespace host::replay {

// A screen was shown: its pumps are numbered from 1 again.
void FormShown(const Form& form);
// A stage seeds its generator: true with the recorded seed in a replay.
bool ReplayedSeed(std::uint32_t& seed);
void SeedTaken(std::uint32_t seed);
// After an MCI status query: records the reply the game got, or puts the recorded one in its
// place.
void MciReplied(char* reply, unsigned int replyLength);
// The reference clock moved on (a busy count, a music command, a pump). A replay whose recording
// stopped inside the frame being played compares the game with the recording's last state there.
void ClockCharged();
// A key event or click from the back end: records it; false when it is not to be delivered (the
// player's keys during a replay).
bool KeyEvent(bool down, int keycode);
void ClickEvent();
// Around the back end's event pump of the shown form.
void PumpStarting();
void PumpDone(Form* shown);

}  // namespace host::replay
