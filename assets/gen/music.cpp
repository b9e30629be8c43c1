// The two pieces of music, composed as note data: chords per bar, melodies as
// note strings, and patterns for bass, accompaniment and drums. Both pieces loop:
// the last bar is complete and leads back to the first chord, and every track ends
// exactly on the final bar line.
#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "audio.h"

namespace gen {
namespace {

// In ticks, a sixteenth is 120 and a 4/4 bar is 1920. Starts and lengths below are built from
// these, and assemble stores kTpq in the song so that the file header agrees.
constexpr int kTpq = 480;
constexpr int kSixteenth = kTpq / 4;
constexpr int kBar = kTpq * 4;

// "C#5" -> 73 (middle C is C4 = 60).
int note_number(const std::string& name) {
  // Semitones above C, indexed by letter from A. "A4" gives 9 + 12 * 5 = 69. The octave number
  // changes at C, so B4 (71) lies above C4 (60).
  static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int n = base[name.at(0) - 'A'];
  size_t i = 1;
  if (name[i] == '#') n += 1, ++i;
  else if (name[i] == 'b') n -= 1, ++i;
  int octave = std::stoi(name.substr(i));
  return n + 12 * (octave + 1);
}

// tones[0] is the root itself and tones[1] the third, or the fourth for "sus". arrange_boss reads
// tones[1] to recognise a major third, so the order matters.
struct Chord {
  int root;                // pitch class 0..11
  std::vector<int> tones;  // intervals above the root
};

// "Am", "F#", "Bdim", "E7", "Dsus".
Chord chord(const std::string& s) {
  static const int base[] = {9, 11, 0, 2, 4, 5, 7};
  Chord c{base[s.at(0) - 'A'], {}};
  size_t i = 1;
  // The root wraps within 0..11: adding 11 lowers it a semitone without going negative, so "Cb"
  // becomes 11.
  if (i < s.size() && s[i] == '#') c.root = (c.root + 1) % 12, ++i;
  else if (i < s.size() && s[i] == 'b') c.root = (c.root + 11) % 12, ++i;
  // The rest must match a known quality exactly; an unknown suffix throws instead of passing as
  // major.
  std::string q = s.substr(i);
  if (q == "m") c.tones = {0, 3, 7};
  else if (q == "dim") c.tones = {0, 3, 6};
  else if (q == "7") c.tones = {0, 4, 7, 10};
  else if (q == "m7") c.tones = {0, 3, 7, 10};
  else if (q == "sus") c.tones = {0, 5, 7};
  else if (q.empty()) c.tones = {0, 4, 7};
  else throw std::runtime_error("unknown chord " + s);
  return c;
}

// The chord tones placed from `low` upwards: the first `count` notes at or above low.
std::vector<int> voicing(const Chord& c, int low, int count) {
  std::vector<int> out;
  // Climbs by semitones, so the chord comes out in whichever inversion lies nearest above low:
  // from 55, Am gives 57, 60, 64 and C gives 55, 60, 64. The loop ends only because chord() never
  // returns an empty tone list.
  for (int n = low; static_cast<int>(out.size()) < count; ++n) {
    int pc = ((n - c.root) % 12 + 12) % 12;
    if (std::find(c.tones.begin(), c.tones.end(), pc) != c.tones.end()) out.push_back(n);
  }
  return out;
}

// Gathers the events of one MIDI channel in the order of the calls, not of time: a note's end is
// stored right after its start. midi_bytes sorts them later, so an arranger may write its voices
// in any order.
class Writer {
 public:
  explicit Writer(int channel) : channel_(channel) {}
  void program(int p, int volume, int pan, int reverb, int chorus = 0) {
    ev(0, {static_cast<uint8_t>(0xC0 | channel_), static_cast<uint8_t>(p)});
    cc(0, 7, volume);
    cc(0, 10, pan);
    cc(0, 91, reverb);
    cc(0, 93, chorus);
  }
  void cc(uint32_t tick, int number, int value) {
    ev(tick, {static_cast<uint8_t>(0xB0 | channel_), static_cast<uint8_t>(number), static_cast<uint8_t>(value)});
  }
  void note(uint32_t tick, uint32_t length, int key, int velocity) {
    // arrange_stage uses length 0 to drop notes in the bridge. If such a note were written, the
    // sort in midi_bytes would put its end before its start and leave it sounding.
    if (length == 0) return;
    ev(tick, {static_cast<uint8_t>(0x90 | channel_), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)});
    ev(tick + length, {static_cast<uint8_t>(0x80 | channel_), static_cast<uint8_t>(key), 0});
  }
  MidiTrack track(const std::string& name) {
    MidiTrack t;
    // The length takes a single byte here, so a name must stay below 128 bytes.
    std::vector<uint8_t> meta = {0xFF, 0x03, static_cast<uint8_t>(name.size())};
    meta.insert(meta.end(), name.begin(), name.end());
    t.events.push_back({0, meta});
    t.events.insert(t.events.end(), events_.begin(), events_.end());
    return t;
  }

 private:
  void ev(uint32_t tick, std::vector<uint8_t> d) { events_.push_back({tick, std::move(d)}); }
  int channel_;
  std::vector<MidiEvent> events_;
};

// Melody strings: "A4/4 C5/2 r/2 ..." with lengths in sixteenths. Returns the length written.
uint32_t melody(Writer& w, uint32_t start, const std::string& notes, int velocity, double legato = 0.92) {
  std::istringstream in(notes);
  std::string tok;
  uint32_t t = start;
  int i = 0;
  while (in >> tok) {
    size_t slash = tok.find('/');
    uint32_t len = std::stoi(tok.substr(slash + 1)) * kSixteenth;
    std::string name = tok.substr(0, slash);
    if (name != "r") {
      // Sounding notes alternate between 6 extra velocity and none, starting with the accent. The
      // count begins afresh with each call, that is each bar, and rests do not advance it.
      int accent = (i++ % 2 == 0) ? 6 : 0;
      // Only the sound is shortened: with the default legato a quarter lasts 441 of its 480 ticks,
      // while t still moves on by 480 and the rhythm stays on the grid.
      w.note(t, static_cast<uint32_t>(len * legato), note_number(name), std::min(127, velocity + accent));
    }
    t += len;
  }
  return t - start;
}

// style is a plain int because each piece has its own enum, both numbered from 0. A section must
// go to the arranger whose enum it was written with.
struct Section {
  std::vector<std::string> chords;  // one per bar
  std::vector<std::string> lead;    // one note string per bar (16 sixteenths each)
  int style;                        // accompaniment and drum style, per piece
};

// Drum kit keys.
enum { Kick = 36, Snare = 38, ClosedHat = 42, OpenHat = 46, Crash = 49, Ride = 51, TomHi = 50, TomMid = 47, TomLow = 45, Clap = 39 };

// Walks the sections bar by bar, writing the melody itself and leaving the other four parts to
// arrange. All of them get the same tick, so the parts cannot drift apart.
Song assemble(const std::string& file, int bpm, const std::vector<Section>& sections,
              void (*arrange)(const Section&, int bar_in_section, uint32_t tick, bool last_bar, Writer& bass,
                              Writer& pad, Writer& comp, Writer& drums),
              int lead_program, int bass_program, int pad_program, int comp_program) {
  Song song;
  song.file = file;
  song.ticks_per_quarter = kTpq;
  // Channel 9, counted from 0, is the General MIDI percussion channel, where the key picks a drum
  // instead of a pitch.
  Writer lead(0), pad(1), comp(2), bass(3), drums(9);
  lead.program(lead_program, 100, 64, 40, 20);
  pad.program(pad_program, 72, 44, 70);
  comp.program(comp_program, 70, 86, 40);
  bass.program(bass_program, 104, 64, 10);
  drums.program(0, 100, 64, 30);
  uint32_t tick = 0;
  for (const Section& s : sections) {
    if (s.chords.size() != s.lead.size()) throw std::runtime_error("section chords and melody differ in length");
    for (size_t b = 0; b < s.chords.size(); ++b) {
      // The next bar starts at tick + kBar whatever the melody did, so a bar of the wrong length
      // would overlap it or leave a gap. A bar of silence must be written out as "r/16".
      if (melody(lead, tick, s.lead[b], 96) != kBar) throw std::runtime_error(file + ": a melody bar is not 16 sixteenths: " + s.lead[b]);
      arrange(s, static_cast<int>(b), tick, b + 1 == s.chords.size(), bass, pad, comp, drums);
      tick += kBar;
    }
  }
  song.end_tick = tick;
  MidiTrack conductor;
  // Microseconds per quarter, rounded down: 152 beats a minute gives 394736, stored below as the
  // bytes 06 05 F0.
  const uint32_t usec = 60000000u / bpm;
  conductor.events.push_back({0, {0xFF, 0x03, 6, 'T', 'e', 'm', 'p', 'o', 's'}});
  // 4/4 time: the denominator is a power of two (2 means 4), followed by 24 MIDI clocks per click
  // and 8 thirty-seconds per quarter.
  conductor.events.push_back({0, {0xFF, 0x58, 4, 4, 2, 24, 8}});
  conductor.events.push_back({0, {0xFF, 0x51, 3, static_cast<uint8_t>(usec >> 16), static_cast<uint8_t>(usec >> 8), static_cast<uint8_t>(usec)}});
  song.tracks.push_back(conductor);
  song.tracks.push_back(lead.track("Lead"));
  song.tracks.push_back(pad.track("Strings"));
  song.tracks.push_back(comp.track("Accompaniment"));
  song.tracks.push_back(bass.track("Bass"));
  song.tracks.push_back(drums.track("Drums"));
  return song;
}

// ------------------------------------------------------------------ stage theme
// A minor, 152 beats a minute: intro, theme twice, a climbing middle part, a calmer
// bridge and half the theme again, whose last bar turns back to the intro.

enum StageStyle { Intro, Drive, Climb, Bridge };

void arrange_stage(const Section& s, int bar, uint32_t t, bool last, Writer& bass, Writer& pad, Writer& comp,
                   Writer& drums) {
  Chord c = chord(s.chords[bar]);
  int root = 36 + c.root;  // bass around C2..B2
  // Roots C to D# move up an octave, which keeps the bass root within 40..51: C gives 48, E stays
  // at 40.
  if (root < 40) root += 12;
  // Bass: driving eighths, root and octave.
  for (int i = 0; i < 8; ++i) {
    int key = (s.style == Bridge) ? root : ((i % 2) ? root + 12 : root);
    // In the bridge the odd eighths get length 0, which note() drops, and the even ones grow to
    // nearly a quarter: four long roots to the bar.
    int len = (s.style == Bridge && i % 2) ? 0 : kSixteenth * 2 - 20;
    if (s.style == Bridge && i % 2 == 0) len = kSixteenth * 4 - 30;
    bass.note(t + i * kSixteenth * 2, len, key, i % 2 ? 88 : 104);
  }
  // Pad: the chord held for the bar.
  for (int k : voicing(c, 55, 3)) pad.note(t, kBar - 10, k, s.style == Bridge ? 70 : 60);
  // Accompaniment: sixteenth arpeggios in the intro and the climb, offbeat stabs in the drive.
  std::vector<int> arp = voicing(c, 64, 4);
  if (s.style == Intro || s.style == Climb) {
    // Indices into the four notes of arp, so each must stay within 0..3.
    const int order[] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 2, 1, 3};
    for (int i = 0; i < 16; ++i) comp.note(t + i * kSixteenth, kSixteenth - 10, arp[order[i]], i % 4 == 0 ? 84 : 66);
  } else if (s.style == Drive) {
    // The stabs fall an eighth after each beat, at ticks 240, 720, 1200 and 1680 of the bar.
    for (int i = 0; i < 4; ++i)
      for (int k : {arp[0], arp[1], arp[2]}) comp.note(t + i * kTpq + kSixteenth * 2, kSixteenth * 2 - 30, k, 72);
  } else {
    // The index runs 0, 1, 2, 1, so the last beat steps back to the middle note.
    for (int i = 0; i < 4; ++i) comp.note(t + i * kTpq, kTpq - 20, arp[i % 3 + (i == 3)], 58);
  }
  // Drums.
  if (bar == 0) drums.note(t, kTpq, Crash, 100);
  for (int i = 0; i < 16; ++i) {
    uint32_t at = t + i * kSixteenth;
    // The last beat of a section's last bar belongs to the fill; the snare, hat and ride patterns
    // below pause for it.
    bool fill = last && i >= 12;
    if (s.style == Bridge) {
      if (i == 0 || i == 10) drums.note(at, kSixteenth, Kick, 100);
      if (i == 8 && !fill) drums.note(at, kSixteenth, Snare, 96);
      if (i % 2 == 0 && !fill) drums.note(at, kSixteenth, Ride, i % 4 ? 58 : 74);
    } else {
      if (i % 4 == 0) drums.note(at, kSixteenth, Kick, 108);
      if (s.style != Intro && i == 14 && !fill) drums.note(at, kSixteenth, Kick, 90);
      // The snare stays out of the first two intro bars, so the drums build up.
      if ((i == 4 || i == 12) && !fill && !(s.style == Intro && bar < 2)) drums.note(at, kSixteenth, Snare, 104);
      if (i % 2 == 0 && !fill) drums.note(at, kSixteenth, (i % 4 == 2 && s.style == Drive) ? OpenHat : ClosedHat, i % 4 ? 70 : 84);
    }
    if (fill) {
      // Used only for i from 12 to 15, which keeps the index within 0..3; the velocity climbs 90,
      // 98, 106, 114.
      const int toms[] = {Snare, TomHi, TomMid, TomLow};
      drums.note(at, kSixteenth, toms[i - 12], 90 + (i - 12) * 8);
      if (i == 12) drums.note(at, kSixteenth, Kick, 100);
    }
  }
}

Song stage_theme() {
  const std::vector<std::string> theme_a = {
      "A4/4 C5/2 E5/2 A5/4 G5/2 E5/2", "F5/6 E5/2 C5/4 A4/4",         "G4/2 B4/2 D5/4 G5/4 F5/2 D5/2",
      "E5/8 D5/4 B4/4",                "A4/4 C5/2 E5/2 A5/4 B5/2 C6/2", "C6/4 A5/4 F5/4 A5/4",
      "D6/4 B5/2 G5/2 B5/4 D6/4",      "E6/8 D6/2 C6/2 B5/4"};
  // The repeat changes only the last two bars, closing on G#5, B5 and E6, the notes of the E chord
  // beneath.
  std::vector<std::string> theme_b = theme_a;
  theme_b[6] = "D6/2 C6/2 B5/2 A5/2 G5/4 B5/4";
  theme_b[7] = "G#5/4 B5/4 E6/8";
  const std::vector<std::string> drive_chords = {"Am", "F", "G", "Em", "Am", "F", "G", "E"};
  // Each section ends on an E chord, the dominant of A minor, which leads into the next section
  // and, after the last, back to the start.
  std::vector<Section> s;
  s.push_back({{"Am", "F", "G", "E"}, {"r/16", "r/16", "r/16", "r/8 E5/2 G#5/2 B5/4"}, Intro});
  s.push_back({drive_chords, theme_a, Drive});
  s.push_back({drive_chords, theme_b, Drive});
  s.push_back({{"F", "G", "Em", "Am", "Dm", "G", "C", "E"},
               {"C6/6 A5/2 F5/4 A5/4", "B5/6 G5/2 D5/4 G5/4", "E5/2 G5/2 B5/4 E6/4 D6/4", "C6/8 B5/4 A5/4",
                "F5/4 A5/4 D6/4 C6/2 A5/2", "B5/4 D6/4 G6/4 F6/2 D6/2", "E6/6 D6/2 C6/4 G5/4", "E6/4 D6/2 B5/2 G#5/8"},
               Climb});
  s.push_back({{"C", "G", "Am", "F", "Dm", "Em", "F", "E"},
               {"E5/8 G5/8", "D5/8 B4/8", "C5/8 E5/8", "A5/12 G5/4", "F5/8 A5/8", "G5/8 B5/8", "C6/8 A5/4 F5/4",
                "G#5/8 B5/8"},
               Bridge});
  s.push_back({{"Am", "F", "G", "E"},
               {theme_a[0], theme_a[1], theme_a[2], "E5/4 G#5/4 B5/4 E6/4"},
               Drive});
  // Saw lead, fingered bass, strings, square-wave arpeggios.
  return assemble("Music1.mid", 152, s, arrange_stage, 81, 33, 48, 80);
}

// ------------------------------------------------------------------ boss theme
// E minor, 168 beats a minute, a sixteenth-note bass pedal under brass stabs; the
// breakdown drops the melody, and the last bar's B major chord leads back to the start.

enum BossStyle { Pulse, Attack, Rise, Breakdown };

void arrange_boss(const Section& s, int bar, uint32_t t, bool last, Writer& bass, Writer& pad, Writer& comp,
                  Writer& drums) {
  Chord c = chord(s.chords[bar]);
  int root = 28 + c.root;  // E1..D#2
  if (root < 33) root += 12;
  // Semitones above the root, one per sixteenth: repeated roots with octave leaps, a fifth on the
  // thirteenth step and a seventh on the last.
  const int shape[] = {0, 0, 12, 0, 0, 0, 12, 0, 0, 0, 12, 0, 7, 0, 12, 10};
  for (int i = 0; i < 16; ++i) {
    int key = root + (s.style == Breakdown ? 0 : shape[i]);
    // Over a chord with a major third the closing step lies 11 semitones above the root instead of
    // 10.
    if (c.tones[1] == 4 && shape[i] == 10) key = root + 11;
    bass.note(t + i * kSixteenth, kSixteenth - 12, key, (i % 4 == 0) ? 110 : 86);
  }
  for (int k : voicing(c, 52, 4)) pad.note(t, kBar - 10, k, s.style == Breakdown ? 78 : 64);
  std::vector<int> stab = voicing(c, 60, 3);
  if (s.style == Attack || s.style == Rise) {
    // Sixteenth positions within the bar; the uneven gaps of 3, 3, 4 and 2 pull against the beat.
    // The breakdown matches neither branch, so the accompaniment rests there.
    const int hits[] = {0, 3, 6, 10, 12};
    for (int h : hits)
      for (int k : stab) comp.note(t + h * kSixteenth, kSixteenth * 2 - 20, k, h == 0 ? 92 : 78);
  } else if (s.style == Pulse) {
    for (int i = 0; i < 2; ++i)
      for (int k : stab) comp.note(t + i * kTpq * 2, kTpq * 2 - 40, k, 70);
  }
  if (bar == 0) drums.note(t, kTpq, Crash, 104);
  for (int i = 0; i < 16; ++i) {
    uint32_t at = t + i * kSixteenth;
    // The fill takes the second half of the bar, twice as long as in the stage theme: eight hits
    // with velocities from 84 to 119.
    bool fill = last && i >= 8;
    if (s.style == Pulse) {
      if (i % 4 == 0) drums.note(at, kSixteenth, Kick, 108);
      if (i % 4 == 2) drums.note(at, kSixteenth, TomLow, 80);
      if (i == 12 && bar % 2) drums.note(at, kSixteenth, Snare, 96);
    } else if (s.style == Breakdown) {
      if (i == 0 || i == 6 || i == 10) drums.note(at, kSixteenth, Kick, 104);
      if ((i == 4 || i == 12) && !fill) drums.note(at, kSixteenth, Clap, 96);
      if (i % 2 == 0 && !fill) drums.note(at, kSixteenth, Ride, 64);
    } else {
      // The rise adds a kick on each even sixteenth to the four of the attack, which makes ten in
      // the bar.
      if (i == 0 || i == 3 || i == 8 || i == 11 || (s.style == Rise && i % 2 == 0)) drums.note(at, kSixteenth, Kick, 110);
      if ((i == 4 || i == 12) && !fill) drums.note(at, kSixteenth, Snare, 108);
      if (!fill) drums.note(at, kSixteenth, ClosedHat, i % 2 ? 56 : 78);
    }
    if (fill) {
      const int toms[] = {Snare, Snare, TomHi, TomHi, TomMid, TomMid, TomLow, TomLow};
      drums.note(at, kSixteenth, toms[i - 8], 84 + (i - 8) * 5);
    }
  }
}

Song boss_theme() {
  const std::vector<std::string> attack = {
      "E5/3 F#5/3 G5/2 B5/4 A5/2 G5/2", "E5/3 G5/3 C6/2 B5/4 G5/4",       "F#5/3 A5/3 D6/2 C6/4 A5/2 F#5/2",
      "D#5/8 F#5/4 B5/4",               "E5/3 F#5/3 G5/2 B5/4 E6/4",       "D6/2 C6/2 B5/2 G5/2 E5/4 G5/4",
      "A5/3 C6/3 E6/2 D6/4 C6/4",       "B5/8 A5/2 G5/2 F#5/2 D#5/2"};
  std::vector<std::string> attack2 = attack;
  // The second time round the phrase ends on a held high F#6 instead of running down to D#5.
  attack2[7] = "B5/4 D#6/4 F#6/8";
  const std::vector<std::string> attack_chords = {"Em", "C", "D", "B", "Em", "C", "Am", "B"};
  std::vector<Section> s;
  s.push_back({{"Em", "Em", "C", "B"}, {"r/16", "r/16", "r/16", "r/8 B4/2 C5/2 D#5/2 F#5/2"}, Pulse});
  s.push_back({attack_chords, attack, Attack});
  s.push_back({attack_chords, attack2, Attack});
  s.push_back({{"C", "D", "Em", "Em", "C", "D", "B", "B"},
               {"G5/8 E5/8", "F#5/8 A5/8", "B5/12 A5/2 G5/2", "E5/16", "G5/4 C6/4 E6/8", "D6/4 A5/4 F#5/8",
                "D#6/8 B5/8", "F#5/8 D#5/8"},
               Rise});
  // The lead rests for four bars, then returns in quarter notes for the other four.
  s.push_back({{"Am", "Bm", "C", "B", "Am", "C", "D", "B"},
               {"r/16", "r/16", "r/16", "r/16", "A4/4 C5/4 E5/4 A5/4", "G5/4 E5/4 C5/4 E5/4", "F#5/4 A5/4 D6/4 A5/4",
                "B5/4 A5/4 F#5/4 D#5/4"},
               Breakdown});
  s.push_back({attack_chords, attack, Attack});
  // Synth brass lead, synth bass, strings, brass section stabs.
  return assemble("Music2.mid", 168, s, arrange_boss, 62, 38, 48, 61);
}

// Writes a MIDI variable-length number: seven bits to a byte, high group first, the top bit set on
// all but the last. 480 becomes 83 60. The groups are found lowest first, hence the reversal
// through tmp, whose five bytes hold a full 32-bit value.
void vlq(std::vector<uint8_t>& b, uint32_t v) {
  uint8_t tmp[5];
  int n = 0;
  tmp[n++] = v & 0x7F;
  while (v >>= 7) tmp[n++] = 0x80 | (v & 0x7F);
  while (n) b.push_back(tmp[--n]);
}

}  // namespace

std::vector<Song> make_songs() { return {stage_theme(), boss_theme()}; }

std::vector<uint8_t> midi_bytes(const Song& s) {
  // Header chunk: six bytes of content, starting with format 1 (tracks that play together).
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  out.push_back(static_cast<uint8_t>(s.tracks.size() >> 8));
  out.push_back(static_cast<uint8_t>(s.tracks.size()));
  out.push_back(static_cast<uint8_t>(s.ticks_per_quarter >> 8));
  out.push_back(static_cast<uint8_t>(s.ticks_per_quarter));
  for (const MidiTrack& t : s.tracks) {
    std::vector<MidiEvent> ev = t.events;
    // At the same tick: meta and controller events first, then note-offs, then note-ons.
    auto rank = [](const MidiEvent& e) {
      uint8_t st = e.data[0] & 0xF0;
      if (e.data[0] == 0xFF || st == 0xB0 || st == 0xC0) return 0;
      return st == 0x80 ? 1 : 2;
    };
    // The sort must be stable: events equal in tick and rank keep their written order, so a
    // track's name stays ahead of its program change. Ends before starts matter for repeated drum
    // hits, where one hit ends on the tick at which the next begins.
    std::stable_sort(ev.begin(), ev.end(), [&](const MidiEvent& a, const MidiEvent& b) {
      return a.tick != b.tick ? a.tick < b.tick : rank(a) < rank(b);
    });
    std::vector<uint8_t> body;
    uint32_t now = 0;
    for (const MidiEvent& e : ev) {
      // An event exactly on end_tick is allowed; the last drum hit ends there. The sort keeps the
      // unsigned difference below from wrapping.
      if (e.tick > s.end_tick) throw std::runtime_error(s.file + ": an event lies beyond the end");
      vlq(body, e.tick - now);
      now = e.tick;
      body.insert(body.end(), e.data.begin(), e.data.end());
    }
    // The end marker waits until end_tick even if the last note stops earlier, which gives all
    // tracks the same length for the loop.
    vlq(body, s.end_tick - now);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    // The chunk length, high byte first, is known only once the body is complete, and it includes
    // the end marker.
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(body.size() >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

}  // namespace gen
