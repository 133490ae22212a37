// The searches of common/colon-search.h in AVX2: this file alone is built
// with -mavx2 (tools/ior/CMakeLists.txt), and called only where the
// processor has it.
#ifdef __SSE2__
#include <immintrin.h>

#include "common/colon-search-impl.h"

namespace ior::colon_search {

namespace {

struct Avx2 {
  using V = __m256i;
  static constexpr gsize kWidth = 32;
  static V load(const guint8 *p) { return _mm256_loadu_si256(reinterpret_cast<const V *>(p)); }
  static V splat(char c) { return _mm256_set1_epi8(c); }
  static V eq(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
  static V either(V a, V b) { return _mm256_or_si256(a, b); }
  static V both(V a, V b) { return _mm256_and_si256(a, b); }
  static guint32 mask(V v) { return guint32(_mm256_movemask_epi8(v)); }
  static bool any(V v) { return !_mm256_testz_si256(v, v); }
  static V zero() { return _mm256_setzero_si256(); }
  static V sub(V a, V b) { return _mm256_sub_epi8(a, b); }
  static gsize sum(V lanes) {
    V s = _mm256_sad_epu8(lanes, zero());
    return gsize(_mm256_extract_epi64(s, 0)) + gsize(_mm256_extract_epi64(s, 1)) +
           gsize(_mm256_extract_epi64(s, 2)) + gsize(_mm256_extract_epi64(s, 3));
  }
  // The lanes of c (in lower case) that hold one of the prefix letters:
  // a table by the low half of the octet gives the one letter it may be
  // (nothing that equals an octet with 0x20 set where there is none), and
  // an octet with its high bit set looks up 0.
  static V letters(V c) {
    const V table = _mm256_setr_epi8(0, 0, 'r', 'c', 0, 'e', 0, 0, 0, 'i', 0, 0, 'l', 0, 0, 0,  //
                                     0, 0, 'r', 'c', 0, 'e', 0, 0, 0, 'i', 0, 0, 'l', 0, 0, 0);
    return eq(_mm256_shuffle_epi8(table, c), c);
  }
};

}  // namespace

gsize find_avx2(const guint8 *data, gsize n, gsize i) { return find<Avx2>(data, n, i); }
gsize find_in_lines_avx2(const guint8 *data, gsize n, gsize i, gsize *count, gsize *last_nl) {
  return find_in_lines<Avx2>(data, n, i, count, last_nl);
}

}  // namespace ior::colon_search
#endif
