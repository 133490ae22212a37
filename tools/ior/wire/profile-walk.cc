/*
 * Walks a reference's octets with a receive buffer: past the type id, then profile by profile,
 * noting where each lies and reading the known kinds through a view of their own. Each read moves
 * the cursor, so the order of the calls is the order on the wire. A body that breaks off keeps
 * what was read before; a profile whose length does not fit is still recorded, as ending at len,
 * and ends the walk.
 */
#include "wire/profile-walk.h"

#include "iop/iop-profiles.h"
#include "iop/scope-exit.h"
#include "iop/wire/cdr.h"

namespace cdr = iop::cdr;

namespace {

// The string is read only to move the cursor; g_free accepts the NULL of a failed read.
bool skip_string(RecvBuffer *b) {
  char *s = cdr::get_string(b);
  g_free(s);
  return s != nullptr;
}

bool skip_octets(RecvBuffer *b) {
  CORBA_sequence_CORBA_octet seq;
  if (!cdr::get_raw_octets(b, &seq)) return false;
  g_free(seq._buffer);
  return true;
}

// The list behind a profile's fields: count, then tag and octets each.
void walk_components(RecvBuffer *view, RawProfile *out) {
  guint32 count;
  if (!cdr::get_ulong(view, &count)) return;
  for (guint32 i = 0; i < count; i++) {
    RawComponent c;
    CORBA_sequence_CORBA_octet seq;
    // A component that breaks off is dropped, and those before it stay in out.
    if (!cdr::get_ulong(view, &c.tag) || !cdr::get_raw_octets(view, &seq)) return;
    c.data.assign(seq._buffer, seq._buffer + seq._length);
    g_free(seq._buffer);
    out->components.push_back(std::move(c));
  }
}

// The version octets follow the byte-order octet; aligning to 4 then steps
// over them and their padding.
void read_version(RecvBuffer *view, RawProfile *out) {
  if (!cdr::fits(view, 2)) return;
  out->has_version = true;
  out->major = view->read_pos[0];
  out->minor = view->read_pos[1];
  cdr::align(view, 4);
}

void walk_body(RecvBuffer *view, RawProfile *out) {
  if (out->tag == IOP_TAG_INTERNET_IOP) {
    read_version(view, out);
    guint16 port;
    if (!out->has_version || !skip_string(view) || !cdr::get_ushort(view, &port) || !skip_octets(view)) return;
    // IIOP 1.0 bodies end with the object key; the component list came with 1.1.
    if (out->major == 1 && out->minor >= 1) walk_components(view, out);
  } else if (out->tag == IOP_TAG_GENERIC_IOP) {
    read_version(view, out);
    if (!out->has_version || !skip_string(view) || !skip_string(view) || !skip_string(view)) return;
    walk_components(view, out);
  } else if (out->tag == IOP_TAG_MULTIPLE_COMPONENTS) {
    walk_components(view, out);
  }
}

}  // namespace

std::vector<RawProfile> walk_profiles(const guint8 *octets, gsize len) {
  std::vector<RawProfile> profiles;
  RecvBuffer *buf = giop_recv_buffer_new_encapsulation(octets, len);
  if (!buf) return profiles;
  iop::ScopeExit unuse([buf] { giop_recv_buffer_unuse(buf); });
  guint32 count;
  // The type id is passed over as octets, since a CDR string is likewise a length and that many
  // octets.
  if (!skip_octets(buf) || !cdr::get_ulong(buf, &count)) return profiles;
  for (guint32 i = 0; i < count; i++) {
    RawProfile p;
    // Aligning before start is taken keeps the padding behind the previous profile out of this
    // one.
    cdr::align(buf, 4);
    p.start = gsize(buf->read_pos - buf->storage);
    if (!cdr::get_ulong(buf, &p.tag)) break;
    bool known = p.tag == IOP_TAG_INTERNET_IOP || p.tag == IOP_TAG_GENERIC_IOP || p.tag == IOP_TAG_MULTIPLE_COMPONENTS ||
                 p.tag == IOP_TAG_BRENK_SPECIFIC;
    if (!known) {
      // Held as raw octets, which may be none at all.
      bool fits = skip_octets(buf);
      p.end = fits ? gsize(buf->read_pos - buf->storage) : len;
      profiles.push_back(std::move(p));
      if (!fits) break;
      continue;
    }
    RecvBuffer *view = giop_recv_buffer_use_encaps_buf(buf);
    if (!view) {
      // The profile's octets do not fit: it ends where the data does.
      p.end = len;
      profiles.push_back(std::move(p));
      break;
    }
    // Taken from buf, not from the view, so the end does not depend on how far walk_body gets.
    p.end = gsize(buf->read_pos - buf->storage);
    walk_body(view, &p);
    giop_recv_buffer_unuse(view);
    profiles.push_back(std::move(p));
  }
  return profiles;
}
