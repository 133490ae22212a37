/* A second walk over a reference's octets, with the module's CDR cursor:
 * where each profile lies, and the octets of each component as received.
 * The module's records keep no code set values and no octets of the
 * components they understand; the display needs both. */
#ifndef IOR_PROFILE_WALK_H
#define IOR_PROFILE_WALK_H

#include <vector>

#include <glib.h>

struct RawComponent {
  guint32 tag = 0;
  std::vector<guint8> data;  // component_data, without its length
};

struct RawProfile {
  guint32 tag = 0;
  gsize start = 0, end = 0;  // octets of the tag to the last profile octet
  bool has_version = false;  // an IIOP or generic profile whose version octets fit
  guint8 major = 0, minor = 0;
  std::vector<RawComponent> components;  // for IIOP 1.1+, generic and multiple-components profiles
};

// Every profile of the encapsulation octets (byte-order octet first) up to
// the first one whose framing does not fit. Offsets count from octets[0].
std::vector<RawProfile> walk_profiles(const guint8 *octets, gsize len);

#endif
