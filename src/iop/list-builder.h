/* Lists built in wire order in linear time: g_slist_append walks the whole
 * list at every call, and an IOR of 100 000 small profiles would decode in
 * quadratic time. */
#ifndef IOP_LIST_BUILDER_H
#define IOP_LIST_BUILDER_H

#include <glib.h>

namespace iop {

struct ListBuilder {
  GSList *head = nullptr;
  GSList *tail = nullptr;

  void append(gpointer data) {
    GSList *cell = g_slist_prepend(nullptr, data);
    if (tail)
      tail->next = cell;
    else
      head = cell;
    tail = cell;
  }
};

// A record of type T, every field zero, holding its tag. Zeroed here
// rather than by g_new0: glibc's calloc bypasses malloc's per-thread cache,
// so every zeroed block would take the allocator's slow path both ways, and
// a decoded reference is mostly small records.
template <typename T>
T *new_record(guint32 tag) {
  T *rec = g_new(T, 1);
  *rec = T{};
  rec->tag = tag;
  return rec;
}

}  // namespace iop

#endif
