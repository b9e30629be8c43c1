// The one checksum of the program and its tools: FNV-1a, 64 bits (and the 32-bit form that a
// window handle is made from). Continue a checksum by passing the last value as `hash`.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

inline constexpr std::uint64_t kFnv1aStart = 0xcbf29ce484222325ull;
inline constexpr std::uint64_t kFnv1aPrime = 0x100000001b3ull;
inline constexpr std::uint32_t kFnv1a32Start = 2166136261u;
inline constexpr std::uint32_t kFnv1a32Prime = 16777619u;

inline std::uint64_t Fnv1a(std::uint64_t hash, const void* data, std::size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= kFnv1aPrime;
  }
  return hash;
}

inline std::uint64_t Fnv1aByte(std::uint64_t hash, unsigned char byte) {
  return (hash ^ byte) * kFnv1aPrime;
}

inline std::uint32_t Fnv1a32(std::uint32_t hash, const void* data, std::size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= kFnv1a32Prime;
  }
  return hash;
}

}  // namespace host
