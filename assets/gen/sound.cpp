// The five sound effects, synthesised from oscillators and filtered noise.
#include <algorithm>
#include <cmath>

#include "audio.h"
#include "raster.h"

namespace gen {
namespace {

// Sample counts, filter coefficients and the rate stored in each Sound are derived from this, so
// the durations and pitches hold if it changes.
constexpr int kRate = 44100;

// Scales to the given peak and fades both ends so playback starts and stops silently.
void finish(std::vector<double>& s, double peak, double fade_in_ms, double fade_out_ms) {
  // The peak is measured before the fades, which only lower the level afterwards. A buffer of
  // zeros skips the scaling, since there would be nothing to divide by.
  double m = 0;
  for (double v : s) m = std::max(m, std::abs(v));
  if (m > 0)
    for (double& v : s) v *= peak / m;
  // Milliseconds become whole samples, rounded down: a 2 ms fade is 88.2, so 88 samples.
  size_t in = static_cast<size_t>(fade_in_ms * kRate / 1000), out = static_cast<size_t>(fade_out_ms * kRate / 1000);
  for (size_t i = 0; i < in && i < s.size(); ++i) s[i] *= static_cast<double>(i) / in;
  for (size_t i = 0; i < out && i < s.size(); ++i) {
    // Here i counts back from the last sample, so the gain is 0 on that sample and climbs along a
    // half cosine to nearly 1 at the inner edge of the fade.
    double g = 0.5 - 0.5 * std::cos(M_PI * static_cast<double>(i) / out);  // 0 at the very end
    s[s.size() - 1 - i] *= g;
  }
}

// A low-pass filter that remembers its last output. Each noise stream needs its own instance,
// stepped once per sample in order.
struct OnePole {
  double y = 0;
  double step(double x, double cutoff_hz) {
    // The coefficient is worked out on each call so that explosion() can sweep the cutoff. At 3000
    // Hz it is about 0.35, so the output moves 35% of the way to the input.
    double a = 1.0 - std::exp(-2 * M_PI * cutoff_hz / kRate);
    y += a * (x - y);
    return y;
  }
};

std::vector<double> missile() {
  // A soft rising-then-falling "pew": short enough to fire every frame.
  const int n = kRate * 0.11;
  std::vector<double> s(n);
  Rng rng("missile");
  OnePole lp;
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = 420 + 1300 * std::exp(-t * 28);
    // The pitch changes with time, so the phase is summed sample by sample; computing it as
    // frequency times t would bend the pitch wrongly.
    phase += 2 * M_PI * f / kRate;
    double tone = std::sin(phase) + 0.25 * std::sin(2 * phase);
    double air = lp.step(rng.range(-1, 1), 3000) * 0.5;
    double env = std::min(1.0, t / 0.004) * std::exp(-t * 26);
    s[i] = (tone * 0.8 + air * std::exp(-t * 60)) * env;
  }
  finish(s, 0.38, 2, 8);
  return s;
}

// Filtered noise whose cutoff falls, on top of a falling low thump.
std::vector<double> explosion(double seconds, double cut_hi, double cut_lo, double thump_hi, double thump_lo,
                              double decay, const char* seed) {
  const int n = static_cast<int>(kRate * seconds);
  std::vector<double> s(n);
  Rng rng(seed);
  OnePole a, b, rumble;
  double phase = 0;
  // The random draws happen in a fixed order, and a crackle takes an extra one. Reordering them
  // changes the sound even with the same seed.
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double k = t / seconds;
    // The cutoff starts at cut_hi and has covered over 99% of the way to cut_lo by the end: for
    // crash1, from 5000 to about 381 Hz.
    double cut = cut_lo + (cut_hi - cut_lo) * std::exp(-k * 5);
    // Two filters in series cut the highs more steeply than one.
    double noise = b.step(a.step(rng.range(-1, 1), cut), cut);
    double low = rumble.step(rng.range(-1, 1), 120) * 3.0;
    double f = thump_lo + (thump_hi - thump_lo) * std::exp(-t * 9);
    phase += 2 * M_PI * f / kRate;
    double thump = std::sin(phase) * std::exp(-t * 7);
    // The chance of a crackle is 0.004 per sample at first, about 176 a second, and shrinks to
    // nothing at the end.
    double crackle = (rng.uniform() < 0.004 * (1 - k)) ? rng.range(-1, 1) * 0.6 : 0.0;
    double env = std::min(1.0, t / 0.003) * std::exp(-t * decay);
    s[i] = (noise * 2.2 + low * 0.8 + thump * 0.9 + crackle) * env;
  }
  // The level is still arbitrary here; the callers pass the result through finish().
  return s;
}

std::vector<double> crash1() {
  auto s = explosion(0.75, 5000, 350, 150, 45, 5.0, "crash1");
  finish(s, 0.85, 1, 40);
  return s;
}

std::vector<double> crash2() {
  auto s = explosion(1.7, 2200, 160, 90, 28, 2.3, "crash2");
  finish(s, 0.9, 1, 120);
  return s;
}

std::vector<double> crash3() {
  // A short metallic clank: inharmonic partials and a click.
  const int n = kRate * 0.2;
  std::vector<double> s(n);
  Rng rng("crash3");
  // Each row is frequency in Hz, amplitude and decay rate per second; the higher partials die
  // sooner.
  const double partials[][3] = {{620, 1.0, 30}, {917, 0.8, 34}, {1296, 0.6, 40}, {1631, 0.5, 48}, {2071, 0.35, 55}, {2897, 0.25, 70}};
  OnePole hp;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double v = 0;
    for (auto& p : partials) v += p[1] * std::sin(2 * M_PI * p[0] * t) * std::exp(-t * p[2]);
    double x = rng.range(-1, 1);
    // Subtracting the low-passed noise from the noise itself leaves the highs, so hp really holds
    // the part to be removed.
    double click = (x - hp.step(x, 2000)) * std::exp(-t * 400) * 2.0;
    s[i] = (v + click) * std::min(1.0, t / 0.001);
  }
  finish(s, 0.7, 0.5, 15);
  return s;
}

std::vector<double> get() {
  // A bright two-note bell chime, exactly one second long (the title screen's speed
  // calibration times it).
  const int n = kRate;
  std::vector<double> s(n, 0.0);
  // Each row is a multiple of the strike's frequency, an amplitude and a decay rate per second.
  const double ratios[][3] = {{1.0, 1.0, 3.2}, {2.0, 0.55, 4.5}, {2.76, 0.4, 6.0}, {4.07, 0.22, 8.0}, {5.40, 0.14, 10.0}};
  struct Strike { double at, freq, gain; };
  const Strike strikes[] = {{0.0, 1318.51, 1.0}, {0.09, 1975.53, 0.85}};
  for (const Strike& st : strikes) {
    for (int i = static_cast<int>(st.at * kRate); i < n; ++i) {
      double t = static_cast<double>(i) / kRate - st.at;
      double v = 0;
      for (auto& r : ratios) v += r[1] * std::sin(2 * M_PI * st.freq * r[0] * t) * std::exp(-t * r[2]);
      // Strikes are added into the same buffer, so the second note rings over the tail of the
      // first.
      s[i] += st.gain * v * std::min(1.0, t / 0.002);
    }
  }
  finish(s, 0.8, 1, 150);
  return s;
}

}  // namespace

std::vector<Sound> make_sounds() {
  return {{"Missile.wav", kRate, missile()},
          {"Crash1.wav", kRate, crash1()},
          {"Crash2.wav", kRate, crash2()},
          {"Crash3.wav", kRate, crash3()},
          {"Get.wav", kRate, get()}};
}

std::vector<uint8_t> wav_bytes(const Sound& s) {
  // Two bytes per sample, one channel.
  const uint32_t data = static_cast<uint32_t>(s.samples.size() * 2);
  std::vector<uint8_t> b(44 + data);
  // The three writers below share this position, so the order of their calls is the byte layout of
  // the file.
  size_t at = 0;
  auto u32 = [&](uint32_t v) {
    // Lowest byte first, as WAV requires: 44100 is written as 44 AC 00 00 in hex.
    for (int i = 0; i < 4; ++i) b[at++] = static_cast<uint8_t>((v >> (8 * i)) & 255);
  };
  auto u16 = [&](uint16_t v) {
    b[at++] = static_cast<uint8_t>(v & 255);
    b[at++] = static_cast<uint8_t>(v >> 8);
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b[at++] = static_cast<uint8_t>(t[i]);
  };
  tag("RIFF");
  // The RIFF size leaves out the tag and the size field themselves: 44 + data - 8.
  u32(36 + data);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(s.rate);
  u32(s.rate * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(data);
  for (double v : s.samples) {
    // Clamping comes before scaling, so the rounded value stays within -32767 to 32767 and fits 16
    // bits.
    long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
    u16(static_cast<uint16_t>(static_cast<int16_t>(q)));
  }
  return b;
}

}  // namespace gen
