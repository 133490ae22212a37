/* Stringified text to octets to records, without printing: the path that
 * `ior decode`, `compare` and `corbaloc` share. Every octet is read by the
 * module's own reader; warnings it logs meanwhile become notes. */
#ifndef IOR_REF_DECODE_H
#define IOR_REF_DECODE_H

#include <string>
#include <vector>

#include <glib.h>

#include "iop/iop-profiles.h"
#include "wire/profile-walk.h"

#define IOR_DECODE_ERROR (ior_decode_error_quark())
GQuark ior_decode_error_quark(void);

typedef enum {
  IOR_DECODE_ERROR_EMPTY,     /* nothing to decode */
  IOR_DECODE_ERROR_MALFORMED  /* the octets are not a well-formed reference */
} IorDecodeError;

struct DecodedRef {
  std::string type_id;         // as received, up to its NUL; "" for the nil reference
  bool little_endian = false;  // the order the reference's head was written in
  bool nil = false;
  // Holds the profile list and the key the harvest moved out of it, so that
  // the module's services see the reference as the ORB would.
  CORBA_Object obj = nullptr;
  // Per profile, in wire order: a copy of the key it held before the
  // harvest (NULL for a profile kind that holds none).
  std::vector<IOP_ObjectKey *> profile_keys;
  // Per profile, from the second walk: framing and component octets.
  std::vector<RawProfile> raw;
  GBytes *octets = nullptr;       // the encapsulation as received
  std::vector<std::string> notes; // what the library warned about, one line each

  DecodedRef() = default;
  DecodedRef(const DecodedRef &) = delete;
  DecodedRef &operator=(const DecodedRef &) = delete;
  ~DecodedRef();
};

// "IOR:" and hex, or a corbaloc: URL (written as a reference by the
// module's writer, then read back like any other). White space around the
// text is ignored. FALSE with error set on failure; *out is then empty.
gboolean ior_decode_text(const char *text, DecodedRef *out, GError **error);

// The octets of an encapsulation holding a reference. On failure the
// message names the octet where the reader gave up.
gboolean ior_decode_octets(GBytes *octets, DecodedRef *out, GError **error);

// The reference written back by the module's writer, as "IOR:" and hex.
char *ior_ref_rewrite(const DecodedRef *ref);

// Captures the library's warnings as notes while it lives.
class NoteCapture {
 public:
  explicit NoteCapture(std::vector<std::string> *notes);
  ~NoteCapture();
  NoteCapture(const NoteCapture &) = delete;
  NoteCapture &operator=(const NoteCapture &) = delete;

 private:
  guint handler_;
};

#endif
