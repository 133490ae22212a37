#include "wire/names.h"

#include "iop/iop-profiles.h"
#include "wire/tags.h"

using namespace ior::wire;

namespace {

struct Name {
  guint32 value;
  const char *name;
};

const Name kProfileTags[] = {
    {IOP_TAG_INTERNET_IOP, "TAG_INTERNET_IOP"},
    {IOP_TAG_MULTIPLE_COMPONENTS, "TAG_MULTIPLE_COMPONENTS"},
    {IOP_TAG_GENERIC_IOP, "IOP_TAG_GENERIC_IOP"},
    {IOP_TAG_BRENK_SPECIFIC, "IOP_TAG_BRENK_SPECIFIC"},
};

const Name kComponentTags[] = {
    {kTagOrbType, "TAG_ORB_TYPE"},
    {IOP_TAG_CODE_SETS, "TAG_CODE_SETS"},
    {kTagPolicies, "TAG_POLICIES"},
    {kTagAlternateIiopAddress, "TAG_ALTERNATE_IIOP_ADDRESS"},
    {IOP_TAG_COMPLETE_OBJECT_KEY, "TAG_COMPLETE_OBJECT_KEY"},
    {kTagAssociationOptions, "TAG_ASSOCIATION_OPTIONS"},
    {kTagSecName, "TAG_SEC_NAME"},
    {IOP_TAG_SSL_SEC_TRANS, "TAG_SSL_SEC_TRANS"},
    {kTagJavaCodebase, "TAG_JAVA_CODEBASE"},
    {kTagCsiSecMechList, "TAG_CSI_SEC_MECH_LIST"},
    {kTagNullTag, "TAG_NULL_TAG"},
    {kTagSeciopSecTrans, "TAG_SECIOP_SEC_TRANS"},
    {kTagTlsSecTrans, "TAG_TLS_SEC_TRANS"},
    {kTagOmniorbBidir, "TAG_OMNIORB_BIDIR"},
    {kTagOmniorbUnixTrans, "TAG_OMNIORB_UNIX_TRANS"},
    {kTagOmniorbPersistentId, "TAG_OMNIORB_PERSISTENT_ID"},
    {kTagOmniorbRestrictedConnection, "TAG_OMNIORB_RESTRICTED_CONNECTION"},
    {IOP_TAG_GENERIC_SSL_SEC_TRANS, "IOP_TAG_GENERIC_SSL_SEC_TRANS"},
};

const Name kCodeSets[] = {
    {0x00010001, "ISO-8859-1"},
    {0x00010002, "ISO-8859-2"},
    {0x00010003, "ISO-8859-3"},
    {0x00010004, "ISO-8859-4"},
    {0x00010005, "ISO-8859-5"},
    {0x00010006, "ISO-8859-6"},
    {0x00010007, "ISO-8859-7"},
    {0x00010008, "ISO-8859-8"},
    {0x00010009, "ISO-8859-9"},
    {0x00010020, "ISO-646 (ASCII)"},
    {0x00010100, "UCS-2 level 1"},
    {0x00010101, "UCS-2 level 2"},
    {0x00010102, "UCS-2 level 3"},
    {0x00010104, "UCS-4"},
    {0x00010109, "UTF-16"},
    {0x05010001, "UTF-8"},
};

struct OrbTypes {
  guint32 first, last;
  const char *vendor, *product;
};

const OrbTypes kOrbTypes[] = {
#include "orb-types.inc"
};

template <gsize N>
const char *lookup(const Name (&table)[N], guint32 value, const char *otherwise) {
  for (const Name &n : table)
    if (n.value == value) return n.name;
  return otherwise;
}

}  // namespace

const char *profile_tag_name(guint32 tag) { return lookup(kProfileTags, tag, "unknown"); }
const char *component_tag_name(guint32 tag) { return lookup(kComponentTags, tag, "unknown"); }
const char *code_set_name(guint32 id) { return lookup(kCodeSets, id, nullptr); }

bool orb_type_name(guint32 id, const char **vendor, const char **product) {
  for (const OrbTypes &r : kOrbTypes)
    if (id >= r.first && id <= r.last) {
      *vendor = r.vendor;
      *product = *r.product ? r.product : nullptr;
      return true;
    }
  return false;
}

const char *value_name(ior::wire::Names table, guint32 value) {
  switch (table) {
    case ior::wire::Names::kProfileTags:
      return lookup(kProfileTags, value, nullptr);
    case ior::wire::Names::kComponentTags:
      return lookup(kComponentTags, value, nullptr);
    case ior::wire::Names::kCodeSets:
      return lookup(kCodeSets, value, nullptr);
    default:
      return nullptr;
  }
}

std::string vmcid_vendor_name(guint32 vmcid) {
  // A vendor's minor codes are its VMCID in the high 20 bits: a range of
  // ORB types in that block is the vendor's. Two vendors whose ranges share
  // a block are both named.
  std::string who;
  for (const OrbTypes &r : kOrbTypes) {
    if (vmcid < r.first >> 12 || vmcid > r.last >> 12) continue;
    const char *name = *r.product ? r.product : r.vendor;
    if (who.find(name) != std::string::npos) continue;
    who += (who.empty() ? "" : " or ") + std::string(name);
  }
  return who;
}
