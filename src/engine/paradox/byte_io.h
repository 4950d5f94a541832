#pragma once

#include <cstdint>

// Little-endian access to the control structures of Paradox files (headers, block heads, blob
// pointers). User data inside records uses the sortable big-endian form of field_codec.h instead.
namespace tovantra::engine::le {

inline std::uint16_t u16(const std::uint8_t* p) {
  return std::uint16_t(p[0] | (p[1] << 8));
}
inline std::int16_t s16(const std::uint8_t* p) {
  return std::int16_t(u16(p));
}
inline std::uint32_t u32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
inline void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
inline void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

}  // namespace tovantra::engine::le
