// The vector lanes that the blur and the row kernels share, at 128 and 256
// bits. Each kernel body is written once over a lanes record L and compiled
// for both widths; a file adds its own operations by deriving from these.
// The 256-bit unpacks and packs work within each 128-bit half; the packs undo
// the unpacks' order, so bytes come out where they went in.
#pragma once

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
#define TESSARY_SIMD_LANES 1

#include <immintrin.h>

#include <cstdint>

#define TESSARY_LANES(isa) __attribute__((target(isa), always_inline)) static inline

namespace simd {

struct TLanes128Base {
  using V = __m128i;
  static constexpr int32_t kBytes = 16;
  TESSARY_LANES("sse2") V Zero() { return _mm_setzero_si128(); }
  TESSARY_LANES("sse2") V Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
  TESSARY_LANES("sse2") void Store(uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
  TESSARY_LANES("sse2") V Set16(uint16_t v) { return _mm_set1_epi16(int16_t(v)); }
  TESSARY_LANES("sse2") V Lo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
  TESSARY_LANES("sse2") V Hi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
  TESSARY_LANES("sse2") V Lo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
  TESSARY_LANES("sse2") V Hi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
  TESSARY_LANES("sse2") V Add16(V a, V b) { return _mm_add_epi16(a, b); }
  TESSARY_LANES("sse2") V MulLo16(V a, V b) { return _mm_mullo_epi16(a, b); }
  TESSARY_LANES("sse2") V MulHi16(V a, V b) { return _mm_mulhi_epu16(a, b); }
  TESSARY_LANES("sse2") V Pack32(V a, V b) { return _mm_packs_epi32(a, b); }
  TESSARY_LANES("sse2") V Pack16(V a, V b) { return _mm_packus_epi16(a, b); }
};

struct TLanes256Base {
  using V = __m256i;
  static constexpr int32_t kBytes = 32;
  TESSARY_LANES("avx2") V Zero() { return _mm256_setzero_si256(); }
  TESSARY_LANES("avx2") V Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
  TESSARY_LANES("avx2") void Store(uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
  TESSARY_LANES("avx2") V Set16(uint16_t v) { return _mm256_set1_epi16(int16_t(v)); }
  TESSARY_LANES("avx2") V Lo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
  TESSARY_LANES("avx2") V Hi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
  TESSARY_LANES("avx2") V Lo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
  TESSARY_LANES("avx2") V Hi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
  TESSARY_LANES("avx2") V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
  TESSARY_LANES("avx2") V MulLo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
  TESSARY_LANES("avx2") V MulHi16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
  TESSARY_LANES("avx2") V Pack32(V a, V b) { return _mm256_packs_epi32(a, b); }
  TESSARY_LANES("avx2") V Pack16(V a, V b) { return _mm256_packus_epi16(a, b); }
};

}  // namespace simd

#endif
