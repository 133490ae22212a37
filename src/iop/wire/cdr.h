/* The CDR cursor the readers and writers are built on. Readers never touch
 * read_pos by hand; every fit test has one of the two forms below. */
#ifndef IOP_WIRE_CDR_H
#define IOP_WIRE_CDR_H

#include <cstring>

#include "iop/iop-profiles.h"

namespace iop::cdr {

inline bool little_endian(const RecvBuffer *b) { return b->header.flags & 1; }

inline constexpr bool kHostLittle = G_BYTE_ORDER == G_LITTLE_ENDIAN;

// The rounded position is stored even when it lies past read_end: fits()
// then fails by itself, and padding is never read as data.
inline void align(RecvBuffer *b, gsize n) {
  auto p = reinterpret_cast<guintptr>(b->read_pos);
  b->read_pos = reinterpret_cast<guint8 *>((p + n - 1) & ~guintptr(n - 1));
}

// A fixed-size read: read_pos + n must not lie beyond read_end.
inline bool fits(const RecvBuffer *b, gsize n) {
  return b->read_pos <= b->read_end && n <= gsize(b->read_end - b->read_pos);
}

// A run whose length comes off the wire: compared with what is left, so that
// no length, however large, can wrap the pointer.
inline bool run_fits(const RecvBuffer *b, guint64 count) {
  return b->read_pos <= b->read_end && count <= guint64(b->read_end - b->read_pos);
}

inline gsize left(const RecvBuffer *b) {
  return b->read_pos <= b->read_end ? gsize(b->read_end - b->read_pos) : 0;
}

inline bool get_ulong(RecvBuffer *b, guint32 *out) {
  align(b, 4);
  if (!fits(b, 4)) return false;
  guint32 v;
  memcpy(&v, b->read_pos, 4);
  *out = little_endian(b) == kHostLittle ? v : GUINT32_SWAP_LE_BE(v);
  b->read_pos += 4;
  return true;
}

inline bool get_ushort(RecvBuffer *b, guint16 *out) {
  align(b, 2);
  if (!fits(b, 2)) return false;
  guint16 v;
  memcpy(&v, b->read_pos, 2);
  *out = little_endian(b) == kHostLittle ? v : GUINT16_SWAP_LE_BE(v);
  b->read_pos += 2;
  return true;
}

// A ulong at the current position, aligned already: used where the wire
// places values one behind the other with no padding.
inline guint32 take_ulong_unaligned(RecvBuffer *b) {
  guint32 v;
  memcpy(&v, b->read_pos, 4);
  b->read_pos += 4;
  return little_endian(b) == kHostLittle ? v : GUINT32_SWAP_LE_BE(v);
}

inline guint16 take_ushort_unaligned(RecvBuffer *b) {
  guint16 v;
  memcpy(&v, b->read_pos, 2);
  b->read_pos += 2;
  return little_endian(b) == kHostLittle ? v : GUINT16_SWAP_LE_BE(v);
}

// Whether the len octets at s are a CDR string's: at least the NUL, which
// ends them and stands nowhere before. A string with a NUL inside would be
// written back cut short and compared by its first part only.
inline bool is_cdr_string(const guint8 *s, guint32 len) {
  if (len == 0 || s[len - 1] != '\0') return false;
  // Most strings here are short (a host, a type id): scanned in place, a
  // call to memchr costs more than the scan.
  if (len <= 32) {
    for (guint32 i = 0; i + 1 < len; i++)
      if (s[i] == '\0') return false;
    return true;
  }
  return !memchr(s, '\0', len - 1);
}

// A CDR string: ulong length, then that many octets, refused unless they are
// a CDR string, so that nothing unterminated or cut short reaches a caller.
// Returns a heap copy, or nullptr.
inline char *get_string(RecvBuffer *b) {
  guint32 len;
  if (!get_ulong(b, &len) || !run_fits(b, len) || !is_cdr_string(b->read_pos, len)) return nullptr;
  char *s = static_cast<char *>(g_memdup2(b->read_pos, len));
  b->read_pos += len;
  return s;
}

// An octet sequence held as raw octets: _maximum = _length, a heap copy
// (NULL when empty), _release FALSE. Allocates only after the fit test.
inline bool get_raw_octets(RecvBuffer *b, CORBA_sequence_CORBA_octet *out) {
  guint32 len;
  if (!get_ulong(b, &len) || !run_fits(b, len)) return false;
  out->_maximum = out->_length = len;
  out->_buffer = len ? static_cast<guint8 *>(g_memdup2(b->read_pos, len)) : nullptr;
  out->_release = FALSE;
  b->read_pos += len;
  return true;
}

// --- writer side -----------------------------------------------------------

inline void put_ulong(SendBuffer *buf, guint32 v) {
  giop_send_buffer_append_aligned(buf, &v, 4);
}

// The GIOP layer's append_aligned is for ulongs only: a ushort is its
// alignment, then its two octets.
inline void put_ushort(SendBuffer *buf, guint16 v) {
  giop_send_buffer_align(buf, 2);
  giop_send_buffer_append(buf, &v, 2);
}

// A component's tag: aligned, then appended, the way the GIOP layer
// documents for it.
inline void put_component_tag(SendBuffer *buf, guint32 tag) {
  giop_send_buffer_align(buf, 4);
  giop_send_buffer_append(buf, &tag, 4);
}

inline void put_string(SendBuffer *buf, const char *s) {
  // An absent string (a local profile without a service or socket path) is
  // written as the empty string.
  giop_send_buffer_append_string(buf, s ? s : "");
}

// The byte-order octet of an encapsulation: a copy of the header's flags
// octet, whose bit 0 names the native order everything is appended in.
inline void put_byte_order(SendBuffer *buf) {
  giop_send_buffer_append(buf, &buf->header.flags, 1);
}

// A length reserved before the octets it counts and patched when the scope
// ends: the growth of message_size in between is the length, measured, never
// computed in advance. The reserved slot never moves (the send buffer grows
// by chunks), so it is patched in place.
class LengthSlot {
 public:
  explicit LengthSlot(SendBuffer *buf)
      : buf_(buf),
        slot_(static_cast<guint8 *>(giop_send_buffer_append_aligned(buf, nullptr, 4))),
        start_(buf->header.message_size) {}
  ~LengthSlot() {
    guint32 len = buf_->header.message_size - start_;
    memcpy(slot_, &len, 4);
  }
  LengthSlot(const LengthSlot &) = delete;
  LengthSlot &operator=(const LengthSlot &) = delete;

 private:
  SendBuffer *buf_;
  guint8 *slot_;
  guint32 start_;
};

}  // namespace iop::cdr

#endif
