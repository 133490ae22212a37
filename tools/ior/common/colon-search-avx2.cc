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
  static guint32 mask(V v) { return guint32(_mm256_movemask_epi8(v)); }
  static V zero() { return _mm256_setzero_si256(); }
  static V sub(V a, V b) { return _mm256_sub_epi8(a, b); }
  static gsize sum(V lanes) {
    V s = _mm256_sad_epu8(lanes, zero());
    return gsize(_mm256_extract_epi64(s, 0)) + gsize(_mm256_extract_epi64(s, 1)) +
           gsize(_mm256_extract_epi64(s, 2)) + gsize(_mm256_extract_epi64(s, 3));
  }
};

}  // namespace

gsize find_avx2(const guint8 *data, gsize n, gsize i) { return find<Avx2>(data, n, i); }
gsize find_in_lines_avx2(const guint8 *data, gsize n, gsize i, gsize *count, gsize *last_nl) {
  return find_in_lines<Avx2>(data, n, i, count, last_nl);
}

}  // namespace ior::colon_search
#endif
