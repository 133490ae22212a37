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

// A record of type T, every field zero, holding its tag: the one place the
// module makes a record, for the local profiles, the readers and the copy.
// The state is the one g_malloc0 gives: every field of these plain C records
// is an integer, a pointer or a sequence of them, and value-initialisation
// sets each to 0, NULL or FALSE (only padding may differ, which nothing
// reads). Zeroed here rather than by g_malloc0 because glibc's calloc
// bypasses malloc's per-thread cache, so every zeroed block would take the
// allocator's slow path both ways, and a decoded reference is mostly small
// records.
template <typename T>
T *new_record(guint32 tag) {
  T *rec = g_new(T, 1);
  *rec = T{};
  rec->tag = tag;
  return rec;
}

}  // namespace iop

#endif
