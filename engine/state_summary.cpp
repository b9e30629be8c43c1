/*
 * Boils the game's state down to one line of checksums and a few plain values. SummariseState
 * sends one visitor through GameState and then through the running screen; it mixes names and
 * values into a checksum of the whole and into that of the part now open. An outermost table or
 * object opens a part of its own, and closing it returns to the part around it. The words are
 * written after both walks.
 */
#include "engine/state_summary.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/random.h"
#include "engine/screen.h"
#include "host/checksum.h"
#include "platform/state_visitor.h"

namespace bellfire {

namespace {

void Mix(std::uint64_t& hash, const void* data, std::size_t size) {
  hash = host::Fnv1a(hash, data, size);
}

// Checksums every value it visits, into the whole state's and into its part's.
class Summariser : public StateVisitor {
 public:
  static constexpr int kMaxParts = 16;
  struct Part {
    const char* name;
    std::uint64_t hash;
  };
  static constexpr const char* kKeyNames[] = {"Score",   "Lives",       "Energy",    "PlayerX",
                                              "PlayerY", "WaitSetting", "StageClock"};
  static constexpr int kKeys = sizeof kKeyNames / sizeof kKeyNames[0];

  void StartPart(const char* name) {
    top_ = name;
    Open(name);
  }

  // Key values are taken only outside tables and objects, so a field of the same name inside one
  // cannot replace them.
  void Int(const char* name, int& value) override {
    Field(name, &value, sizeof value);
    if (nested_ != 0) return;
    for (int k = 0; k < kKeys; ++k) {
      if (std::strcmp(name, kKeyNames[k]) == 0) {
        keyValue_[k] = value;
        keySeen_[k] = true;
      }
    }
  }
  void Long(const char*, long&) override {}
  // The raw bytes are mixed, not the number: 0.0 and -0.0 give different checksums.
  void Real(const char* name, double& value) override { Field(name, &value, sizeof value); }
  void Text(const char* name, std::string& value) override {
    // The length goes in before the characters, so it is fixed where the text ends and the next
    // value begins.
    const std::uint64_t size = value.size();
    Field(name, &size, sizeof size);
    Both(value.data(), value.size());
  }
  void IntArray(const char* name, int* values, int count) override {
    Field(name, &count, sizeof count);
    Both(values, sizeof(int) * static_cast<std::size_t>(count));
  }
  void RealArray(const char* name, double* values, int count) override {
    Field(name, &count, sizeof count);
    Both(values, sizeof(double) * static_cast<std::size_t>(count));
  }
  void BeginTable(const char* table, int, int) override { Nest(table); }
  void BeginRecord(int i, int j) override {
    // The indexes count too: the same values in another slot give another checksum.
    Both(&i, sizeof i);
    Both(&j, sizeof j);
  }
  void EndRecord() override {}
  void EndTable() override { Unnest(); }
  void BeginObject(const char* name) override { Nest(name); }
  void EndObject() override { Unnest(); }

  void Write(std::string& out) const {
    char word[64];
    std::snprintf(word, sizeof word, "state=%016llx", static_cast<unsigned long long>(whole_));
    out += word;
    for (int k = 0; k < kKeys; ++k) {
      if (!keySeen_[k]) continue;
      std::snprintf(word, sizeof word, " %s=%d", kKeyNames[k], keyValue_[k]);
      out += word;
    }
    std::snprintf(word, sizeof word, " rnd_draws=%ld", RndDrawCount());
    out += word;
    for (int p = 0; p < partCount_; ++p) {
      // Folded to 32 bits by XOR of the halves: high half 1 and low half 3 print as 00000002.
      const std::uint64_t h = parts_[p].hash;
      std::snprintf(word, sizeof word, " %s=%08x", parts_[p].name,
                    static_cast<unsigned>((h >> 32) ^ (h & 0xFFFFFFFFu)));
      out += word;
    }
  }

 private:
  void Open(const char* name) {
    // A name seen before goes on from its checksum so far; this is how screen values visited after
    // a table rejoin the screen's part.
    for (int p = 0; p < partCount_; ++p) {
      if (std::strcmp(parts_[p].name, name) == 0) {
        current_ = p;
        return;
      }
    }
    if (partCount_ == kMaxParts) return;  // more parts than expected: they count in the last one
    parts_[partCount_] = Part{name, host::kFnv1aStart};
    current_ = partCount_++;
  }
  void Nest(const char* name) {
    // Only the outermost level opens a part: a table inside an object counts in the object's.
    if (nested_++ == 0) Open(name);
    Field(name, nullptr, 0);
  }
  void Unnest() {
    if (--nested_ == 0) Open(top_);
  }
  void Both(const void* data, std::size_t size) {
    Mix(whole_, data, size);
    Mix(parts_[current_].hash, data, size);
  }
  void Field(const char* name, const void* value, std::size_t size) {
    // The closing zero is mixed in as well, so the name "ab" before "c" differs from "a" before
    // "bc".
    Both(name, std::strlen(name) + 1);
    Both(value, size);
  }

  std::uint64_t whole_ = host::kFnv1aStart;
  Part parts_[kMaxParts] = {};
  int partCount_ = 0;
  int current_ = 0;
  int nested_ = 0;
  const char* top_ = "game";
  int keyValue_[kKeys] = {};
  bool keySeen_[kKeys] = {};
};

}  // namespace

void SummariseState(GameState& game, Screen* screen, std::string& out) {
  Summariser summary;
  // A part must be open before the walk starts, since Both mixes into the current one.
  summary.StartPart("game");
  VisitGameState(game, summary);
  if (screen != nullptr) {
    summary.StartPart("screen");
    screen->VisitState(summary);
  }
  summary.Write(out);
}

}  // namespace bellfire
