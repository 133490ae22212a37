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

// Whether any of the n octets at s is 0. Most strings here are short (a
// host, a type id): they are looked at eight octets at a time in place, the
// last eight overlapping those before, which costs less than a call to
// memchr and a loop over single octets both.
inline bool has_nul(const guint8 *s, gsize n) {
  constexpr guint64 kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  // Non-zero exactly when one of the octets of w is 0.
  auto zero_in = [](guint64 w) { return ((w - kOnes) & ~w & kHighs) != 0; };
  if (n > 64) return memchr(s, '\0', n) != nullptr;
  if (n >= 8) {
    guint64 w;
    for (gsize i = 0; i + 8 < n; i += 8) {
      memcpy(&w, s + i, 8);
      if (zero_in(w)) return true;
    }
    memcpy(&w, s + n - 8, 8);
    return zero_in(w);
  }
  if (n >= 4) {
    guint32 a, b;
    memcpy(&a, s, 4);
    memcpy(&b, s + n - 4, 4);
    // The two overlapping halves, as one word: together they are the n octets.
    return zero_in(guint64(a) << 32 | b);
  }
  for (gsize i = 0; i < n; i++)
    if (s[i] == '\0') return true;
  return false;
}

// Whether the len octets at s are a CDR string's: at least the NUL, which
// ends them and stands nowhere before. A string with a NUL inside would be
// written back cut short and compared by its first part only.
inline bool is_cdr_string(const guint8 *s, guint32 len) {
  return len != 0 && s[len - 1] == '\0' && !has_nul(s, len - 1);
}

// n octets copied. Most runs a reader copies are a few octets (a host, a
// key, a component's data): those are moved the way the send buffer moves
// its short appends, by fixed-size moves that overlap, not by a call.
inline void copy_octets(guint8 *to, const guint8 *from, gsize n) {
  if (n > 16)
    memcpy(to, from, n);
  else
    giop_send_buffer_copy_short(to, from, n);
}

// The next n octets (n > 0, fitted already) in a heap block of their own,
// read past.
inline gpointer take_copy(RecvBuffer *b, gsize n) {
  auto *to = static_cast<guint8 *>(g_malloc(n));
  copy_octets(to, b->read_pos, n);
  b->read_pos += n;
  return to;
}

// A CDR string: ulong length, then that many octets, refused unless they are
// a CDR string, so that nothing unterminated or cut short reaches a caller.
// Returns a heap copy, or nullptr.
inline char *get_string(RecvBuffer *b) {
  guint32 len;
  if (!get_ulong(b, &len) || !run_fits(b, len) || !is_cdr_string(b->read_pos, len)) return nullptr;
  return static_cast<char *>(take_copy(b, len));
}

// An octet sequence held as raw octets: _maximum = _length, a heap copy
// (NULL when empty), _release FALSE. Allocates only after the fit test.
inline bool get_raw_octets(RecvBuffer *b, CORBA_sequence_CORBA_octet *out) {
  guint32 len;
  if (!get_ulong(b, &len) || !run_fits(b, len)) return false;
  out->_maximum = out->_length = len;
  out->_buffer = len ? static_cast<guint8 *>(take_copy(b, len)) : nullptr;
  out->_release = FALSE;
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
