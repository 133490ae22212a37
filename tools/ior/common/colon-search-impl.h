/* The two searches of common/colon-search.h over a vector type O (its
 * width, load, compare, mask, lane sums): compiled for SSE2 in
 * colon-search.cc and for AVX2 in colon-search-avx2.cc, which is built
 * for that instruction set and called only where the processor has it. */
#ifndef IOR_COMMON_COLON_SEARCH_IMPL_H
#define IOR_COMMON_COLON_SEARCH_IMPL_H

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
  static guint32 mask(V v) { return guint32(_mm_movemask_epi8(v)); }
  static V zero() { return _mm_setzero_si128(); }
  static V sub(V a, V b) { return _mm_sub_epi8(a, b); }
  static gsize sum(V lanes) {
    V s = _mm_sad_epu8(lanes, zero());
    return gsize(_mm_cvtsi128_si32(s)) + gsize(_mm_cvtsi128_si32(_mm_unpackhi_epi64(s, s)));
  }
};

// The same thirty-two wide, in colon-search-avx2.cc.
gsize find_avx2(const guint8 *data, gsize n, gsize i);
gsize find_in_lines_avx2(const guint8 *data, gsize n, gsize i, gsize *count, gsize *last_nl);
#endif

// The prefix colons of the block at data + i (data[i - 1] readable).
template <class O>
inline guint32 prefix_colons(const guint8 *data, gsize i, typename O::V at) {
  guint32 colons = O::mask(O::eq(at, O::splat(':')));
  if (!colons) return 0;
  typename O::V before = O::either(O::load(data + i - 1), O::splat(0x20));
  typename O::V letter = O::either(O::either(O::eq(before, O::splat('l')), O::eq(before, O::splat('i'))),
                                   O::either(O::either(O::eq(before, O::splat('e')), O::eq(before, O::splat('r'))),
                                             O::eq(before, O::splat('c'))));
  return colons & O::mask(letter);
}

template <class O>
inline gsize find(const guint8 *data, gsize n, gsize i) {
  for (; i + O::kWidth <= n; i += O::kWidth)
    if (guint32 hits = prefix_colons<O>(data, i, O::load(data + i))) return i + gsize(__builtin_ctz(hits));
  return i;
}

template <class O>
inline gsize find_in_lines(const guint8 *data, gsize n, gsize i, gsize *count,
                                                          gsize *last_nl) {
  const typename O::V nl = O::splat('\n');
  while (i + O::kWidth <= n) {
    // Lanes count newlines down from zero, for at most 255 blocks.
    typename O::V lanes = O::zero();
    for (int k = 0; k < 255 && i + O::kWidth <= n; k++, i += O::kWidth) {
      typename O::V at = O::load(data + i), newlines = O::eq(at, nl);
      guint32 nl_mask = O::mask(newlines);
      if (guint32 hits = prefix_colons<O>(data, i, at)) {
        int bit = __builtin_ctz(hits);
        guint32 below = nl_mask & guint32((guint64(1) << bit) - 1);
        *count += O::sum(lanes) + gsize(__builtin_popcount(below));
        if (below) *last_nl = i + gsize(31 - __builtin_clz(below)) + 1;
        return i + gsize(bit);
      }
      if (nl_mask) *last_nl = i + gsize(31 - __builtin_clz(nl_mask)) + 1;
      lanes = O::sub(lanes, newlines);
    }
    *count += O::sum(lanes);
  }
  return i;
}


#ifdef __SSE2__
// Whether this processor has AVX2.
inline bool have_avx2() { return __builtin_cpu_supports("avx2"); }
#endif

}  // namespace ior::colon_search

#endif
