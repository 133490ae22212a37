/* A reference read twice over the same octets: by the walk (the tree every
 * output shows) and by the module's reader (the records its services
 * work on: the harvested key, the description, the connection info). The
 * two agree on every reference; fuzz/walk-fuzz.cc holds them to it. */
#ifndef IOR_REF_DECODED_H
#define IOR_REF_DECODED_H

#include <string>
#include <vector>

#include <glib.h>

#include "common/log-capture.h"
#include "iop/iop-profiles.h"
#include "wire/walk.h"

// What the library said while reading a reference, or what the tool adds
// of the same kind, once per kind.
struct RefNote {
  // The field it is about, kNoNode for the reference as a whole: a node of
  // the reference's tree, whose path is made only for a note shown.
  guint32 node;
  std::string text;   // escaped
  bool dropped;       // says what this module drops of the reference when an ORB
                      // holds it: shown only when asked (--verbose)
};

struct DecodedRef {
  // As received, without its last NUL. Only a nil reference's may hold a
  // NUL: the readers take a type id whose first octet is NUL for an empty
  // one, and the module's records hold it only up to there.
  std::string type_id;
  bool little_endian = false;  // the order the reference's head was written in
  bool nil = false;            // an empty type id (to its first NUL) and no profiles
  // The profile list and the key the harvest moved out of it, so that the
  // module's services see the reference as the ORB would.
  CORBA_Object obj = nullptr;
  GBytes *octets = nullptr;            // the encapsulation as received
  ior::wire::Tree tree;                // the walk of octets
  std::vector<guint32> profiles;       // each profile's tree node, in wire order
  std::vector<RefNote> notes;          // at most one of each kind

  DecodedRef() = default;
  DecodedRef(const DecodedRef &) = delete;
  DecodedRef &operator=(const DecodedRef &) = delete;
  ~DecodedRef();
};

// The octets of an encapsulation holding a reference. FALSE with error
// set (IOR_REF_ERROR) when they do not read: the message is the walk's
// "PATH: REASON at octet N", and out->tree (with out->octets) holds what
// was read up to there.
gboolean ior_decode_octets(GBytes *octets, DecodedRef *out, GError **error,
                           ior::wire::Detail detail = ior::wire::Detail::kFull);

// "IOR:" and hex, or a corbaloc: URL, read as above.
gboolean ior_decode_text(const char *text, DecodedRef *out, GError **error,
                         ior::wire::Detail detail = ior::wire::Detail::kFull);

// The reference as the module's writer writes it back: an encapsulation,
// or "IOR:" and hex.
GBytes *ior_ref_written(const DecodedRef *ref);
char *ior_ref_rewrite(const DecodedRef *ref);

// What the writer changes of the reference's code sets, one note for each
// code sets component it writes otherwise: it keeps no code set values and
// writes its own natives (char UTF-8, wchar UTF-16) without conversion code
// sets.
std::vector<RefNote> ior_ref_rewrite_changes(const DecodedRef *ref);

// Takes the library's warnings while it lives, and adds them to *notes,
// said in the tool's terms and once each, when it goes.
class NoteCapture {
 public:
  explicit NoteCapture(std::vector<RefNote> *notes) : notes_(notes), capture_(&messages_) {}
  ~NoteCapture();
  NoteCapture(const NoteCapture &) = delete;
  NoteCapture &operator=(const NoteCapture &) = delete;

 private:
  std::vector<RefNote> *notes_;
  std::vector<std::string> messages_;
  ior::LogCapture capture_;
};

#endif
