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

// A record of type T, every field zero, holding its tag.
template <typename T>
T *new_record(guint32 tag) {
  T *rec = g_new0(T, 1);
  rec->tag = tag;
  return rec;
}

}  // namespace iop

#endif
