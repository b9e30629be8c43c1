// The game's random numbers: one uniform generator on [0,1), seeded at the start of every stage.
//
// Rnd() is the only source of randomness of the stages. Every draw is counted, and a tool may
// line up the values of the next draws; once those are used up the seeded generator goes on.
#pragma once

#include <cstdint>

namespace bellfire {

// Randomize: seeds the generator (stages seed it from the time of day when they start).
void Randomize(std::uint32_t seed);
// One fresh draw on [0,1).
double Rnd();
// Int(Rnd × n): a whole number 0..n−1.
int RandomBelow(int n);
// Draws made since the program started.
long RndDrawCount();
// A replay of a game kept from a later title starts with the count its recording had there.
void SetDrawCount(long draws);
// The next `count` draws return `values` in order (copied); then the seeded generator takes over.
void SetScriptedDraws(const double* values, int count);

}  // namespace bellfire
