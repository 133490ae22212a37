/*
 * Uses the AVX2 search where the processor has it, else SSE2, and finishes the octets that do not
 * fill a block one by one with the same test. Both functions start no earlier than offset 1,
 * because a colon counts only by the letter before it.
 */
#include "common/colon-search.h"

#ifdef __SSE2__
#include "common/colon-search-impl.h"
#endif

namespace ior {

#ifdef __SSE2__
namespace colon_search {

namespace {

const bool kAvx2 = have_avx2();

}  // namespace

}  // namespace colon_search
#endif

gsize find_prefix_colon(const guint8 *data, gsize n, gsize from) {
  gsize i = MAX(from, gsize(1));
#ifdef __SSE2__
  i = colon_search::kAvx2 ? colon_search::find_avx2(data, n, i) : colon_search::find<colon_search::Sse2>(data, n, i);
#endif
  // After a vector hit, i already stands on a matching colon, so the first turn returns it.
  for (; i < n; i++)
    if (data[i] == ':' && prefix_letter(data[i - 1])) return i;
  return n;
}

gsize find_prefix_colon_in_lines(const guint8 *data, gsize n, gsize *lines, gsize *line_start) {
  gsize count = 0, last_nl = 0, i = 1;
  // The searches start at 1, so a newline at offset 0 is counted here.
  if (n && data[0] == '\n') count = 1, last_nl = 1;
#ifdef __SSE2__
  i = colon_search::kAvx2 ? colon_search::find_in_lines_avx2(data, n, i, &count, &last_nl)
                          : colon_search::find_in_lines<colon_search::Sse2>(data, n, i, &count, &last_nl);
#endif
  for (; i < n; i++) {
    if (data[i] == ':' && prefix_letter(data[i - 1])) break;
    if (data[i] == '\n') count++, last_nl = i + 1;
  }
  *lines = count;
  *line_start = last_nl;
  // With n 0, i is still 1.
  return MIN(i, n);
}

}  // namespace ior
