/*
 * Maps numbers to names in three ways: registry tables sorted once and searched by halving, short
 * constant tables scanned row by row, and bit tables indexed by a bit's place. value_name and
 * bit_names choose the table from the Names value they are given; since value_name gives NULL for
 * a table of bits, names_bits tells a caller which of the two to use. The sorted and bit tables
 * are built on first use and constant from then on, and the C strings handed out live in static
 * storage, so callers do not free them.
 */
#include "wire/names.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "iop/iop-profiles.h"
#include "wire/tags.h"

using namespace ior::wire;

namespace {

struct Name {
  guint32 value;
  const char *name;
};

// The registries' rows, as data/ holds them.
struct KindRow {
  const char *kind;
  guint32 value;
  const char *name;
};
// Holds the profile, component and service context tags together; each Sorted built from it picks
// its rows by kind, so equal values of different kinds do not clash.
const KindRow kIopTags[] = {
#include "iop-tags.inc"
};
const KindRow kCsiv2[] = {
#include "csiv2.inc"
};
const Name kPolicyTypes[] = {
#include "policy-types.inc"
};
const Name kAssociationOptions[] = {
#include "association-options.inc"
};
// A range includes both first and last; an empty product marks one that is known by its vendor
// alone.
struct OrbTypes {
  guint32 first, last;
  const char *vendor, *product;
};
const OrbTypes kOrbTypes[] = {
#include "orb-types.inc"
};

// Tags outside the OMG's own list: those of omniORB (in its vendor range)
// and this module's.
const Name kOwnProfileTags[] = {
    {IOP_TAG_GENERIC_IOP, "IOP_TAG_GENERIC_IOP"},
    {IOP_TAG_BRENK_SPECIFIC, "IOP_TAG_BRENK_SPECIFIC"},
};
const Name kOwnComponentTags[] = {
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

// The constants of the policy values the walk decodes, as their IDL
// names them.
const Name kRebindModes[] = {{0, "TRANSPARENT"}, {1, "NO_REBIND"}, {2, "NO_RECONNECT"}};
const Name kSyncScopes[] = {
    {0, "SYNC_NONE"}, {1, "SYNC_WITH_TRANSPORT"}, {2, "SYNC_WITH_SERVER"}, {3, "SYNC_WITH_TARGET"}};
const Name kBidirectionalValues[] = {{0, "NORMAL"}, {1, "BOTH"}};
const Name kCompressorIds[] = {
    {0, "COMPRESSORID_NONE"},  {1, "COMPRESSORID_GZIP"}, {2, "COMPRESSORID_PKZIP"}, {3, "COMPRESSORID_BZIP2"},
    {4, "COMPRESSORID_ZLIB"},  {5, "COMPRESSORID_LZMA"}, {6, "COMPRESSORID_LZO"},   {7, "COMPRESSORID_RZIP"},
    {8, "COMPRESSORID_7X"},    {9, "COMPRESSORID_XAR"},
};

// A table sorted by value, looked up by halving: made once, at first use.
class Sorted {
 public:
  template <gsize N>
  explicit Sorted(const Name (&rows)[N]) : rows_(rows, rows + N) {
    sort();
  }
  // The rows of one kind of a registry's table, and any others.
  template <gsize N>
  Sorted(const KindRow (&rows)[N], const char *kind) {
    for (const KindRow &r : rows)
      if (strcmp(r.kind, kind) == 0) rows_.push_back({r.value, r.name});
    sort();
  }
  // The delegated constructor sorts the registry's rows before the others go behind them. As the
  // second sort is stable, a registry row stays ahead of an added one with the same value.
  template <gsize N, gsize M>
  Sorted(const KindRow (&rows)[N], const char *kind, const Name (&more)[M]) : Sorted(rows, kind) {
    rows_.insert(rows_.end(), more, more + M);
    sort();
  }
  const char *find(guint32 value) const {
    // This stops at the first row whose value is not below the one sought, which may be a larger
    // value or the end, so both are checked. Among rows of equal value the first in table order is
    // found.
    auto it = std::lower_bound(rows_.begin(), rows_.end(), value, [](const Name &n, guint32 v) { return n.value < v; });
    return it != rows_.end() && it->value == value ? it->name : nullptr;
  }

 private:
  void sort() {
    std::stable_sort(rows_.begin(), rows_.end(), [](const Name &a, const Name &b) { return a.value < b.value; });
  }
  std::vector<Name> rows_;
};

const Sorted &profile_tags() {
  static const Sorted s(kIopTags, "profile", kOwnProfileTags);
  return s;
}
const Sorted &component_tags() {
  static const Sorted s(kIopTags, "component", kOwnComponentTags);
  return s;
}
const Sorted &service_contexts() {
  static const Sorted s(kIopTags, "service-context");
  return s;
}
const Sorted &policy_types() {
  static const Sorted s(kPolicyTypes);
  return s;
}
const Sorted &authority_syntaxes() {
  static const Sorted s(kCsiv2, "service-configuration-syntax");
  return s;
}
// The names of a set's bits by the bit's place, and of the value 0: a
// value is named in a step per bit set.
struct BitTable {
  const char *by_bit[32] = {};
  const char *zero = nullptr;
  // Subtracting 1 and masking clears the lowest bit set, so only a single bit leaves 0: 0x40 is
  // stored at place 6, while 0x06 & 0x05 leaves 0x04 and the row is passed over. A later row for
  // the same bit replaces the earlier one.
  void add(guint32 value, const char *name) {
    if (value == 0)
      zero = name;
    else if ((value & (value - 1)) == 0)  // one bit
      by_bit[__builtin_ctz(value)] = name;
  }
};

const BitTable &association_options() {
  // The lambda fills the table once, during the first call; later calls only return the reference.
  static const BitTable t = [] {
    BitTable b;
    for (const Name &n : kAssociationOptions) b.add(n.value, n.name);
    return b;
  }();
  return t;
}
const BitTable &identity_token_types() {
  static const BitTable t = [] {
    BitTable b;
    for (const KindRow &r : kCsiv2)
      if (strcmp(r.kind, "identity-token-type") == 0) b.add(r.value, r.name);
    return b;
  }();
  return t;
}

// Decides alone which tables name bits: names_bits and bit_names both ask here, and a table listed
// here falls to the default in value_name.
const BitTable *bits_table(Names table) {
  switch (table) {
    case Names::kAssociationOptions:
      return &association_options();
    case Names::kIdentityTokenTypes:
      return &identity_token_types();
    default:
      return nullptr;
  }
}

// Scans in table order, so these tables need not be sorted.
template <gsize N>
const char *lookup(const Name (&table)[N], guint32 value) {
  for (const Name &n : table)
    if (n.value == value) return n.name;
  return nullptr;
}

}  // namespace

const char *profile_tag_name(guint32 tag) {
  const char *name = profile_tags().find(tag);
  return name ? name : "unknown";
}

const char *component_tag_name(guint32 tag) {
  const char *name = component_tags().find(tag);
  return name ? name : "unknown";
}

const char *service_context_name(guint32 id) { return service_contexts().find(id); }

const char *code_set_name(guint32 id) { return lookup(kCodeSets, id); }

bool orb_type_name(guint32 id, const char **vendor, const char **product) {
  // The first range that holds the id wins. When none does, vendor and product are left as they
  // were, so a caller must not read them after false.
  for (const OrbTypes &r : kOrbTypes)
    if (id >= r.first && id <= r.last) {
      *vendor = r.vendor;
      *product = *r.product ? r.product : nullptr;
      return true;
    }
  return false;
}

const char *value_name(Names table, guint32 value) {
  switch (table) {
    case Names::kProfileTags:
      return profile_tags().find(value);
    case Names::kComponentTags:
      return component_tags().find(value);
    case Names::kCodeSets:
      return lookup(kCodeSets, value);
    case Names::kOrbTypes: {
      const char *vendor = nullptr, *product = nullptr;
      if (!orb_type_name(value, &vendor, &product)) return nullptr;
      return product ? product : vendor;
    }
    case Names::kPolicyTypes:
      return policy_types().find(value);
    case Names::kAuthoritySyntaxes:
      return authority_syntaxes().find(value);
    case Names::kRebindModes:
      return lookup(kRebindModes, value);
    case Names::kSyncScopes:
      return lookup(kSyncScopes, value);
    case Names::kBidirectional:
      return lookup(kBidirectionalValues, value);
    case Names::kCompressorIds:
      return lookup(kCompressorIds, value);
    default:
      return nullptr;
  }
}

bool names_bits(Names table) { return bits_table(table) != nullptr; }

BitNames bit_names(Names table, guint32 value) {
  // Each bit in hex, for the bits no table names.
  static const auto kHex = [] {
    // Static because BitNames keeps bare pointers to these strings after the call. Twelve chars
    // hold the longest, "0x80000000", with its NUL.
    std::array<std::array<char, 12>, 32> hex{};
    for (guint i = 0; i < 32; i++) g_snprintf(hex[i].data(), hex[i].size(), "0x%x", 1u << i);
    return hex;
  }();
  BitNames out;
  const BitTable *t = bits_table(table);
  if (!t) return out;
  // A value of 0 has no bit for the loop below to find, so its name is looked up apart; without
  // one the count stays 0.
  if (value == 0) {
    if (t->zero) out.names[out.count++] = t->zero;
    return out;
  }
  // Each step clears the lowest bit set, so there are at most 32 steps, as many as names has room
  // for. 0x1002 gives place 1, then place 12, the latter as "0x1000" if the table has no name for
  // it.
  for (guint32 rest = value; rest; rest &= rest - 1) {
    int i = __builtin_ctz(rest);
    out.names[out.count++] = t->by_bit[i] ? t->by_bit[i] : kHex[i].data();
  }
  return out;
}

std::string vmcid_vendor_name(guint32 vmcid) {
  // A vendor's minor codes are its VMCID in the high 20 bits: a range of
  // ORB types in that block is the vendor's. Two vendors whose ranges share
  // a block are both named.
  std::string who;
  for (const OrbTypes &r : kOrbTypes) {
    // Compares the high 20 bits of both ends, so a range may span several blocks: one from
    // 0x12345000 to 0x12346fff would match the VMCIDs 0x12345 and 0x12346.
    if (vmcid < r.first >> 12 || vmcid > r.last >> 12) continue;
    const char *name = *r.product ? r.product : r.vendor;
    // Several ranges of one vendor or product can lie in a block; its name is added once.
    if (who.find(name) != std::string::npos) continue;
    who += (who.empty() ? "" : " or ") + std::string(name);
  }
  return who;
}
