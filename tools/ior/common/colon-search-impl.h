/* The two searches of common/colon-search.h over a vector type O (its
 * width, load, compare, mask, lane sums): compiled for SSE2 in
 * colon-search.cc and for AVX2 in colon-search-avx2.cc, which is built
 * for that instruction set and called only where the processor has it. */
#ifndef IOR_COMMON_COLON_SEARCH_IMPL_H
#define IOR_COMMON_COLON_SEARCH_IMPL_H

#include <cstring>

#include <glib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ior::colon_search {

#ifdef __SSE2__
// The vector operations the searches need, sixteen octets wide.
struct Sse2 {
  using V = __m128i;
  static constexpr gsize kWidth = 16;
  static V load(const guint8 *p) { return _mm_loadu_si128(reinterpret_cast<const V *>(p)); }
  static V splat(char c) { return _mm_set1_epi8(c); }
  static V eq(V a, V b) { return _mm_cmpeq_epi8(a, b); }
  static V either(V a, V b) { return _mm_or_si128(a, b); }
  static V both(V a, V b) { return _mm_and_si128(a, b); }
  static guint32 mask(V v) { return guint32(_mm_movemask_epi8(v)); }
  static bool any(V v) { return mask(v) != 0; }
  static V zero() { return _mm_setzero_si128(); }
  static V sub(V a, V b) { return _mm_sub_epi8(a, b); }
  static gsize sum(V lanes) {
    V s = _mm_sad_epu8(lanes, zero());
    return gsize(_mm_cvtsi128_si32(s)) + gsize(_mm_cvtsi128_si32(_mm_unpackhi_epi64(s, s)));
  }
  // The lanes of c (in lower case) that hold one of the prefix letters.
  static V letters(V c) {
    return either(either(eq(c, splat('l')), eq(c, splat('i'))),
                  either(either(eq(c, splat('e')), eq(c, splat('r'))), eq(c, splat('c'))));
  }
};

// The same thirty-two wide, in colon-search-avx2.cc.
gsize find_avx2(const guint8 *data, gsize n, gsize i);
gsize find_in_lines_avx2(const guint8 *data, gsize n, gsize i, gsize *count, gsize *last_nl);
#endif

// The lanes of the block at data + i (data[i - 1] readable) that hold a
// prefix colon.
template <class O>
inline typename O::V prefix_lanes(const guint8 *data, gsize i, typename O::V at) {
  return O::both(O::eq(at, O::splat(':')), O::letters(O::either(O::load(data + i - 1), O::splat(0x20))));
}

// The prefix colons of the block, as a bit mask.
template <class O>
inline guint32 prefix_colons(const guint8 *data, gsize i, typename O::V at) {
  guint32 colons = O::mask(O::eq(at, O::splat(':')));
  if (!colons) return 0;
  return colons & O::mask(prefix_lanes<O>(data, i, at));
}

template <class O>
inline gsize find(const guint8 *data, gsize n, gsize i) {
  for (; i + O::kWidth <= n; i += O::kWidth)
    if (guint32 hits = prefix_colons<O>(data, i, O::load(data + i))) return i + gsize(__builtin_ctz(hits));
  return i;
}

// Four blocks at a time with no branch but the one for a hit: the colons
// of timestamps are as common as the newlines, and a branch on either
// would be guessed wrong every few blocks. Where the last newline before
// the stop is comes from a look back once the stop is found.
template <class O>
inline gsize find_in_lines(const guint8 *data, gsize n, gsize i, gsize *count, gsize *last_nl) {
  using V = typename O::V;
  constexpr gsize kStep = 4 * O::kWidth;
  const V nl = O::splat('\n');
  const gsize from = i;
  while (i + kStep <= n) {
    // Lanes count newlines down from zero, for at most 63 steps of four
    // blocks (252 a lane).
    V lanes = O::zero();
    gsize steps = MIN(gsize(63), (n - i) / kStep);
    for (gsize k = 0; k < steps; k++, i += kStep) {
      V v[4], h[4];
      for (gsize j = 0; j < 4; j++) {
        v[j] = O::load(data + i + j * O::kWidth);
        h[j] = prefix_lanes<O>(data, i + j * O::kWidth, v[j]);
      }
      if (O::any(O::either(O::either(h[0], h[1]), O::either(h[2], h[3])))) {
        gsize at = 0;
        while (!O::mask(h[at])) at++;
        for (gsize j = 0; j < at; j++) lanes = O::sub(lanes, O::eq(v[j], nl));
        int bit = __builtin_ctz(O::mask(h[at]));
        guint32 below = O::mask(O::eq(v[at], nl)) & guint32((guint64(1) << bit) - 1);
        *count += O::sum(lanes) + gsize(__builtin_popcount(below));
        i += at * O::kWidth + gsize(bit);
        goto stop;
      }
      lanes = O::sub(O::sub(O::sub(O::sub(lanes, O::eq(v[0], nl)), O::eq(v[1], nl)), O::eq(v[2], nl)), O::eq(v[3], nl));
    }
    *count += O::sum(lanes);
  }
  // The blocks behind the last step, one by one.
  for (; i + O::kWidth <= n; i += O::kWidth) {
    V at = O::load(data + i);
    guint32 newlines = O::mask(O::eq(at, nl));
    if (guint32 hits = prefix_colons<O>(data, i, at)) {
      int bit = __builtin_ctz(hits);
      *count += gsize(__builtin_popcount(newlines & guint32((guint64(1) << bit) - 1)));
      i += gsize(bit);
      break;
    }
    *count += gsize(__builtin_popcount(newlines));
  }
stop:
  if (i > from)
    if (const void *last = memrchr(data + from, '\n', i - from))
      *last_nl = gsize(static_cast<const guint8 *>(last) - data) + 1;
  return i;
}

#ifdef __SSE2__
// Whether this processor has AVX2.
inline bool have_avx2() { return __builtin_cpu_supports("avx2"); }
#endif

}  // namespace ior::colon_search

#endif
