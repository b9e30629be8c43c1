// reseal_recording FILE: gives a recording that a test changed on purpose the end record of its
// new contents (line count and FNV-1a checksum), so that the game reads it as a sound file.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: reseal_recording FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t end = text.rfind("\nend ");
  if (!in.is_open() || end == std::string::npos) {
    std::fprintf(stderr, "reseal_recording: %s is no recording\n", argv[1]);
    return 1;
  }
  const std::string body = text.substr(0, end + 1);
  std::uint64_t hash = 0xcbf29ce484222325ull;
  long lines = 0;
  for (const unsigned char c : body) {
    hash = (hash ^ c) * 0x100000001b3ull;
    lines += c == '\n';
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  std::fwrite(body.data(), 1, body.size(), out);
  std::fprintf(out, "end %ld %016llx\n", lines, static_cast<unsigned long long>(hash));
  return std::fclose(out) == 0 ? 0 : 1;
}
