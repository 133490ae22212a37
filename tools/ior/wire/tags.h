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
// The policy types whose values the walk decodes (TAG_POLICIES).
inline constexpr guint32 kRebindPolicyType = 23;
inline constexpr guint32 kSyncScopePolicyType = 24;
inline constexpr guint32 kRequestPriorityPolicyType = 25;
inline constexpr guint32 kReplyPriorityPolicyType = 26;
inline constexpr guint32 kMaxHopsPolicyType = 34;
inline constexpr guint32 kBidirectionalPolicyType = 37;
inline constexpr guint32 kCompressionEnablingPolicyId = 64;
inline constexpr guint32 kCompressorIdLevelListPolicyId = 65;
inline constexpr guint32 kCompressionLowValuePolicyId = 66;
// omniORB's own components, in its range of the OMG's vendor tags.
inline constexpr guint32 kTagOmniorbBidir = 0x41545401;
inline constexpr guint32 kTagOmniorbUnixTrans = 0x41545402;  // host and socket path, encapsulated
inline constexpr guint32 kTagOmniorbPersistentId = 0x41545403;
inline constexpr guint32 kTagOmniorbRestrictedConnection = 0x41545404;

// An SSL component whose encapsulation is this long is the standard layout
// (three ushorts behind the byte-order octet); any other length is the
// module's own (two ulongs and a ushort).
inline constexpr gsize kStandardSslEncapsulation = 8;

}  // namespace ior::wire

#endif
