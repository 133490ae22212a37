/* The one reading of a reference's octets in the tool. It takes every step
 * the module's readers take, on the same cursor and the same encapsulation
 * views, so that it accepts exactly what they accept and stops where they
 * stop; on the way it records every field as a node (wire/tree.h), the
 * standard components the readers keep as raw octets decoded too where
 * they parse. Where the octets end or are wrong, the tree keeps what was
 * read and records one stop. fuzz/walk-fuzz.cc holds it to the readers. */
#ifndef IOR_WIRE_WALK_H
#define IOR_WIRE_WALK_H

#include "platform/giop-buffers.h"
#include "wire/tree.h"

namespace ior::wire {

enum class Detail : guint8 {
  kFull,     // every item: padding, lengths and counts, byte-order octets
  kSummary,  // the fields only: no padding, no length, count or tag nodes
};

// Walks an encapsulation (octets[0] is the byte-order octet). The tree
// points into octets, which must outlive it.
Tree walk(const guint8 *octets, gsize len, Detail detail = Detail::kFull);
// The same into *t, whose arrays keep their room from one reference to
// the next.
void walk_into(Tree *t, const guint8 *octets, gsize len, Detail detail = Detail::kFull);
// The same over the module's reader buffer of those octets (as
// giop_recv_buffer_new_encapsulation makes it; NULL for no octets), which
// is left as it is, for the module's reader to read next.
void walk_into(Tree *t, const RecvBuffer *buf, const guint8 *octets, gsize len, Detail detail);

}  // namespace ior::wire

#endif
