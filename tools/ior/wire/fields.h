/* Every field a reference can hold, registered once: its name in paths,
 * the CDR kind it is read as, and the table that names its values. A node
 * of the walk's tree carries one of these ids; every output (explain, the
 * decode view, check's rules, compare, rewrite) looks fields up by id,
 * never by the text another output prints. */
#ifndef IOR_WIRE_FIELDS_H
#define IOR_WIRE_FIELDS_H

#include <glib.h>

namespace ior::wire {

enum class Kind : guint8 {
  kByteOrder,      // one octet; bit 0 names the order of what follows
  kULong,
  kUShort,
  kBoolean,        // one octet
  kVersion,        // two octets, major and minor
  kString,         // ulong length, then octets ending in NUL
  kOctets,         // ulong length, then octets
  kEncapsulation,  // ulong length, then a byte-order octet and the contents
  kSequence,       // ulong count, then the elements
  kStruct,         // fields one behind the other
  kRaw,            // octets of no layout: unread, behind the reference
};

// Which names table (wire/names.h) names a field's values.
enum class Names : guint8 {
  kNone,
  kProfileTags,
  kComponentTags,
  kCodeSets,
  kOrbTypes,
  kPolicyTypes,
  kAssociationOptions,  // bits: CSIIOP::AssociationOptions
  kIdentityTokenTypes,  // bits: CSI::IdentityTokenType
  kAuthoritySyntaxes,   // CSIIOP::ServiceConfigurationSyntax
  kRebindModes,         // Messaging::RebindMode
  kSyncScopes,          // Messaging::SyncScope
  kBidirectional,       // BiDirPolicy::BidirectionalPolicyValue
  kCompressorIds,       // Compression::CompressorId
};

// X(id, segment, kind, names)
//   segment: the field's step in a path ("host" in profiles[0].host); ""
//   for an element of a sequence (its step is "[i]") and for items that
//   stand for their container as a whole.
#define IOR_WIRE_FIELDS(X)                                                          \
  X(kReference, "", kStruct, kNone)                                                 \
  X(kByteOrder, "byte_order", kByteOrder, kNone)                                    \
  X(kTypeId, "type_id", kString, kNone)                                             \
  X(kLength, "length", kULong, kNone)             /* of a string or octets */       \
  X(kEncapsLength, "length", kULong, kNone)       /* of an encapsulation */         \
  X(kCount, "length", kULong, kNone)              /* of a sequence */               \
  X(kNil, "", kStruct, kNone)                     /* the nil reference */           \
  X(kProfiles, "profiles", kSequence, kNone)                                        \
  X(kProfile, "", kStruct, kProfileTags)                                            \
  X(kProfileTag, "tag", kULong, kProfileTags)                                       \
  X(kProfileData, "profile_data", kEncapsulation, kNone)                            \
  X(kProfileRaw, "profile_data", kOctets, kNone)  /* a profile kept as octets */    \
  X(kIiopVersion, "iiop_version", kVersion, kNone)                                  \
  X(kHost, "host", kString, kNone)                                                  \
  X(kPort, "port", kUShort, kNone)                                                  \
  X(kObjectKey, "object_key", kOctets, kNone)                                       \
  X(kProtocolName, "protocol_name", kString, kNone)                                 \
  X(kService, "service", kString, kNone)                                            \
  X(kVendorFixed, "fixed", kRaw, kNone)                                             \
  X(kSocketPath, "socket_path", kString, kNone)                                     \
  X(kIp6Port, "ip6_port", kUShort, kNone)                                           \
  X(kProfileUnread, "profile_data", kRaw, kNone)  /* behind a profile's fields */   \
  X(kIiop10Tail, "trailing_octets", kRaw, kNone)  /* behind a 1.0 profile's key, kept */ \
  X(kComponents, "components", kSequence, kNone)                                    \
  X(kComponent, "", kStruct, kComponentTags)                                        \
  X(kComponentTag, "tag", kULong, kComponentTags)                                   \
  X(kComponentData, "component_data", kEncapsulation, kNone)                        \
  X(kComponentRaw, "component_data", kOctets, kNone) /* kept as octets */           \
  X(kComponentKey, "component_data", kOctets, kNone) /* a complete object key */    \
  X(kComponentUnread, "", kRaw, kNone)            /* behind a component's fields */ \
  X(kComponentExtra, "", kRaw, kNone)             /* behind a decoded raw one's */  \
  X(kPadding, "", kRaw, kNone)                    /* padding of a container */      \
  X(kOrbType, "orb_type", kULong, kOrbTypes)                                        \
  X(kAlternateHost, "host", kString, kNone)                                         \
  X(kAlternatePort, "port", kUShort, kNone)                                         \
  X(kUnixHost, "host", kString, kNone)            /* omniORB's UNIX transport */    \
  X(kUnixPath, "socket_path", kString, kNone)                                       \
  X(kCodeSetsChar, "char", kStruct, kNone)                                          \
  X(kCodeSetsWchar, "wchar", kStruct, kNone)                                        \
  X(kNativeCodeSet, "native_code_set", kULong, kCodeSets)                           \
  X(kConversionCodeSets, "conversion_code_sets", kSequence, kNone)                  \
  X(kConversionCodeSet, "", kULong, kCodeSets)                                      \
  X(kSslSupports, "target_supports", kUShort, kAssociationOptions) /* the standard layout */ \
  X(kSslRequires, "target_requires", kUShort, kAssociationOptions)                  \
  X(kSslPort, "port", kUShort, kNone)                                               \
  X(kSslSupportsWide, "target_supports", kULong, kAssociationOptions) /* the module's layout */ \
  X(kSslRequiresWide, "target_requires", kULong, kAssociationOptions)               \
  X(kSslPortPacked, "port", kUShort, kNone)                                         \
  X(kGenericSslService, "service", kString, kNone)                                  \
  X(kPolicies, "policies", kSequence, kNone)                                        \
  X(kPolicy, "", kStruct, kNone)                                                    \
  X(kPolicyType, "policy_type", kULong, kPolicyTypes)                               \
  X(kPolicyValue, "value", kOctets, kNone)        /* kept as octets */              \
  X(kPolicyData, "value", kEncapsulation, kNone)  /* decoded by its policy type */  \
  X(kRebindMode, "rebind_mode", kUShort, kRebindModes)  /* a short */               \
  X(kSyncScope, "sync_scope", kUShort, kSyncScopes)     /* a short */               \
  X(kPriorityMin, "min", kUShort, kNone)          /* a short */                     \
  X(kPriorityMax, "max", kUShort, kNone)          /* a short */                     \
  X(kMaxHops, "max_hops", kUShort, kNone)                                           \
  X(kBidirectionalPolicy, "bidirectional", kUShort, kBidirectional)                 \
  X(kCompressionEnabled, "compression_enabled", kBoolean, kNone)                    \
  X(kCompressors, "compressors", kSequence, kNone)                                  \
  X(kCompressor, "", kStruct, kNone)                                                \
  X(kCompressorId, "compressor_id", kUShort, kCompressorIds)                        \
  X(kCompressionLevel, "compression_level", kUShort, kNone)                         \
  X(kCompressionLowValue, "low_value", kULong, kNone)                               \
  X(kCsiStateful, "stateful", kBoolean, kNone)                                      \
  X(kCsiMechanisms, "mechanisms", kSequence, kNone)                                 \
  X(kCsiMechanism, "", kStruct, kNone)                                              \
  X(kCsiTargetSupports, "target_supports", kUShort, kAssociationOptions)            \
  X(kCsiTargetRequires, "target_requires", kUShort, kAssociationOptions)            \
  X(kCsiTransportMech, "transport_mech", kStruct, kNone)                            \
  X(kCsiTransportTag, "tag", kULong, kComponentTags)                                \
  X(kCsiTransportData, "data", kOctets, kNone)     /* kept as octets */             \
  X(kCsiTransportEncaps, "data", kEncapsulation, kNone) /* TLS or SECIOP, decoded */ \
  X(kCsiMechOid, "mech_oid", kOctets, kNone)                                        \
  X(kCsiAddresses, "addresses", kSequence, kNone)                                   \
  X(kCsiAddress, "", kStruct, kNone)                                                \
  X(kCsiAddressHost, "host_name", kString, kNone)                                   \
  X(kCsiAddressPort, "port", kUShort, kNone)                                        \
  X(kCsiAsContext, "as_context", kStruct, kNone)                                    \
  X(kCsiClientAuthMech, "client_authentication_mech", kOctets, kNone)               \
  X(kCsiTargetName, "target_name", kOctets, kNone)                                  \
  X(kCsiSasContext, "sas_context", kStruct, kNone)                                  \
  X(kCsiAuthorities, "privilege_authorities", kSequence, kNone)                     \
  X(kCsiAuthority, "", kStruct, kNone)                                              \
  X(kCsiSyntax, "syntax", kULong, kAuthoritySyntaxes)                               \
  X(kCsiAuthorityName, "name", kOctets, kNone)                                      \
  X(kCsiNamingMechs, "supported_naming_mechanisms", kSequence, kNone)               \
  X(kCsiNamingMech, "", kOctets, kNone)                                             \
  X(kCsiIdentityTypes, "supported_identity_types", kULong, kIdentityTokenTypes)     \
  X(kJavaCodebase, "codebase", kString, kNone)    /* URLs, one space between */     \
  X(kBehind, "", kRaw, kNone)                     /* behind the reference */

enum class Field : guint8 {
#define IOR_WIRE_FIELD_ID(id, segment, kind, names) id,
  IOR_WIRE_FIELDS(IOR_WIRE_FIELD_ID)
#undef IOR_WIRE_FIELD_ID
};

struct FieldInfo {
  const char *name;     // the id without its k: "Host", for tests and dumps
  const char *segment;
  Kind kind;
  Names names;
};

const FieldInfo &field_info(Field f);

// The fields read as an unsigned short that the IDL types as a short: a
// value to show as signed.
inline bool signed_short(Field f) {
  return f == Field::kRebindMode || f == Field::kSyncScope || f == Field::kPriorityMin || f == Field::kPriorityMax;
}

}  // namespace ior::wire

#endif
