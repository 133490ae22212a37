/* The search both scans of `ior scan` start from: the next colon that may
 * end a prefix they look for ("IOR:", "corbaloc:", "corbaname:", "IDL:",
 * "RMI:", "DCE:", "LOCAL:"), that is a colon behind one of the letters l,
 * i, e, r, c in either case. Sixteen octets at a time: the colons of
 * timestamps and of most text fall out without a look each. */
#ifndef IOR_COMMON_COLON_SEARCH_H
#define IOR_COMMON_COLON_SEARCH_H

#include <glib.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ior {

inline bool prefix_letter(guint8 c) {
  c |= 0x20;
  return c == 'l' || c == 'i' || c == 'e' || c == 'r' || c == 'c';
}

// The offset of the first such colon in data[from, n), n when there is none.
inline gsize find_prefix_colon(const guint8 *data, gsize n, gsize from) {
  gsize i = MAX(from, gsize(1));
#ifdef __SSE2__
  const __m128i colon = _mm_set1_epi8(':'), fold = _mm_set1_epi8(0x20), l = _mm_set1_epi8('l'),
                ii = _mm_set1_epi8('i'), e = _mm_set1_epi8('e'), r = _mm_set1_epi8('r'), c = _mm_set1_epi8('c');
  for (; i + 16 <= n; i += 16) {
    __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
    int colons = _mm_movemask_epi8(_mm_cmpeq_epi8(at, colon));
    if (!colons) continue;
    __m128i before = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i - 1)), fold);
    __m128i letter = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(before, l), _mm_cmpeq_epi8(before, ii)),
                                  _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(before, e), _mm_cmpeq_epi8(before, r)),
                                               _mm_cmpeq_epi8(before, c)));
    int hits = colons & _mm_movemask_epi8(letter);
    if (hits) return i + gsize(__builtin_ctz(unsigned(hits)));
  }
#endif
  for (; i < n; i++)
    if (data[i] == ':' && prefix_letter(data[i - 1])) return i;
  return n;
}

// The number of newlines in data[0, n).
inline gsize count_newlines(const guint8 *data, gsize n) {
  gsize count = 0, i = 0;
#ifdef __SSE2__
  // Each lane counts down by one for a newline (a compare gives -1), for
  // at most 255 blocks; then the lanes are summed.
  const __m128i nl = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
  while (i + 16 <= n) {
    __m128i lanes = zero;
    for (int k = 0; k < 255 && i + 16 <= n; k++, i += 16)
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i)), nl));
    __m128i sums = _mm_sad_epu8(lanes, zero);
    count += gsize(_mm_cvtsi128_si32(sums)) + gsize(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  for (; i < n; i++) count += data[i] == '\n';
  return count;
}

}  // namespace ior

#endif
