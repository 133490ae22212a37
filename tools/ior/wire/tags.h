/* The tags and layouts of the standard components that the module keeps
 * as raw octets but the tool reads, defined once for every part of it. The
 * module's own tags are in the public header. */
#ifndef IOR_WIRE_TAGS_H
#define IOR_WIRE_TAGS_H

#include <glib.h>

namespace ior::wire {

inline constexpr guint32 kTagOrbType = 0;
inline constexpr guint32 kTagPolicies = 2;
inline constexpr guint32 kTagAlternateIiopAddress = 3;
inline constexpr guint32 kTagAssociationOptions = 13;
inline constexpr guint32 kTagSecName = 14;
inline constexpr guint32 kTagJavaCodebase = 25;
inline constexpr guint32 kTagCsiSecMechList = 33;
inline constexpr guint32 kTagNullTag = 34;
inline constexpr guint32 kTagSeciopSecTrans = 35;
inline constexpr guint32 kTagTlsSecTrans = 36;

// An SSL component whose encapsulation is this long is the standard layout
// (three ushorts behind the byte-order octet); any other length is the
// module's own (two ulongs and a ushort).
inline constexpr gsize kStandardSslEncapsulation = 8;

}  // namespace ior::wire

#endif
