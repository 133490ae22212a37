/* The version octets of IIOP and generic profiles. */
#ifndef IOP_WIRE_VERSION_H
#define IOP_WIRE_VERSION_H

#include "iop/wire/cdr.h"

namespace iop::wire {

inline void put_version(SendBuffer *buf, GIOP_VersionIndex v) { giop_send_buffer_append(buf, giop_version_ids[v], 2); }

// Major 1 with minor 0, 1 or 2; anything else fails the profile. The two
// octets are read unaligned and unconverted.
inline bool get_version(RecvBuffer *view, GIOP_VersionIndex *out) {
  if (!cdr::fits(view, 2)) return false;
  guint8 major = view->read_pos[0], minor = view->read_pos[1];
  view->read_pos += 2;
  if (major != 1 || minor > 2) return false;
  *out = GIOP_VersionIndex(minor);
  return true;
}

}  // namespace iop::wire

#endif
