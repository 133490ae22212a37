// `ior check`: one crafted reference per finding, and clean references
// that give none.
#include <string>
#include <vector>

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include "common/ipv4-text.h"

#include "ref/check.h"
#include "ref/decoded.h"
#include "support/cdr-writer.h"

using iop_fuzz::Bytes;
using iop_fuzz::Cdr;

namespace {

// An IIOP 1.2 profile body with the given host, port, key and components
// (each a tag and its component_data).
Cdr iiop(const std::string &host, guint16 port, const Bytes &key, const std::vector<std::pair<guint32, Bytes>> &comps,
         bool le = true, Bytes behind = {}) {
  Cdr b = iop_fuzz::iiop_body(le, 2, host, port, key);
  b.ulong(guint32(comps.size()));
  for (const auto &[tag, data] : comps) b.ulong(tag).sequence(data);
  b.octets(behind);
  return b;
}

Bytes ior(const std::string &type_id, const std::vector<std::pair<guint32, Cdr>> &profiles, bool le = true,
          Bytes behind = {}) {
  return iop_fuzz::ior_encaps(le, type_id, profiles).octets(behind).bytes();
}

Bytes alternate(const std::string &host, guint16 port) {
  Cdr c(true, true);
  c.string(host).ushort(port);
  return c.bytes();
}

// Integrity and Confidentiality supported, and required unless said.
Bytes ssl_standard(guint16 port, guint16 requires_ = 6) {
  Cdr c(true, true);
  c.ushort(6).ushort(requires_).ushort(port);
  return c.bytes();
}

Bytes ssl_module(guint16 port) {
  Cdr c(true, true);
  c.ulong(6).ulong(6).octet(guint8(port)).octet(guint8(port >> 8));
  return c.bytes();
}

const Bytes kKey = {'e', 'c', 'h', 'o'};
const char *kId = "IDL:Echo:1.0";

std::vector<Finding> check(const Bytes &b) { return check_octets(b.data(), b.size()); }

std::string show(const std::vector<Finding> &fs) {
  std::string s;
  for (const Finding &f : fs) s += std::string(finding_grade_name(f.grade)) + " " + f.path + ": " + f.message + "\n";
  return s;
}

TEST(Check, CleanReferencesGiveNoFinding) {
  Cdr cs(true, true);
  cs.ulong(0x05010001).ulong(0).ulong(0x00010109).ulong(0);
  const Bytes cases[] = {
      ior(kId, {{0, iiop("orb.example", 2809, kKey, {})}}),
      ior(kId, {{0, iiop("orb.example", 2809, kKey, {{1, cs.bytes()}, {3, alternate("orb2.example", 2810)}})}}),
      ior(kId, {{0, iiop("192.0.2.1", 2809, kKey, {{20, ssl_standard(2810, 0)}})}}, false),
      ior(kId, {{0, iiop("2001:db8::1", 2809, kKey, {})}, {0, iiop("orb.example", 2810, kKey, {})}}),
      ior("", {}),  // the nil reference
      // The other standard forms of repository id.
      ior("RMI:javax.management.j2ee.ManagementHome:0000000000000000", {{0, iiop("orb.example", 2809, kKey, {})}}),
      ior("DCE:d62207a2-011e-11ce-8fd6-00aa0060f7d4:1", {{0, iiop("orb.example", 2809, kKey, {})}}),
      ior("LOCAL:anything", {{0, iiop("orb.example", 2809, kKey, {})}}),
  };
  for (const Bytes &b : cases) EXPECT_EQ(show(check(b)), "");
}

TEST(Check, ReportsEachFindingAtItsPath) {
  Bytes bad_order = ior(kId, {{0, iiop("orb.example", 2809, kKey, {})}});
  bad_order[0] = 0x81;
  Cdr odd_inner(true, true);
  odd_inner.octet(1).octet(2).string("orb.example").ushort(2809).sequence(kKey).ulong(0);
  Bytes odd_profile_order = ior(kId, {{0, odd_inner}});
  odd_profile_order[36] = 0x03;  // the profile's byte-order octet
  Cdr vendor(true, true);
  vendor.octet(1).octet(2).string("").ushort(0).sequence(kKey);
  const struct {
    const char *name;
    Bytes octets;
    Finding::Grade grade;
    const char *path;
    const char *words;  // in the message
  } cases[] = {
      {"malformed", Bytes{1, 0, 0, 0, 0xff}, Finding::kError, "type_id.length", "needs 4 octets"},
      {"loopback", ior(kId, {{0, iiop("127.0.0.1", 2809, kKey, {})}}), Finding::kWarning, "profiles[0].host",
       "loopback"},
      {"localhost", ior(kId, {{0, iiop("localhost", 2809, kKey, {})}}), Finding::kWarning, "profiles[0].host",
       "loopback"},
      {"unspecified", ior(kId, {{0, iiop("0.0.0.0", 2809, kKey, {})}}), Finding::kWarning, "profiles[0].host",
       "unspecified"},
      {"link-local", ior(kId, {{0, iiop("fe80::1", 2809, kKey, {})}}), Finding::kWarning, "profiles[0].host",
       "link-local"},
      {"private", ior(kId, {{0, iiop("192.168.1.5", 2809, kKey, {})}}), Finding::kNote, "profiles[0].host",
       "private"},
      {"unqualified", ior(kId, {{0, iiop("box", 2809, kKey, {})}}), Finding::kNote, "profiles[0].host",
       "unqualified"},
      {"alternate loopback", ior(kId, {{0, iiop("orb.example", 2809, kKey, {{3, alternate("::1", 2810)}})}}),
       Finding::kWarning, "profiles[0].components[0].component_data.host", "loopback"},
      {"families", ior(kId, {{0, iiop("192.0.2.1", 2809, kKey, {{3, alternate("2001:db8::1", 2810)}})}}),
       Finding::kNote, "profiles[0]", "1 IPv4 and 1 IPv6"},
      {"SSL port the only way in", ior(kId, {{0, iiop("orb.example", 0, kKey, {{20, ssl_standard(2810)}})}}),
       Finding::kWarning, "profiles[0].port", "corbaloc"},
      {"14-octet SSL", ior(kId, {{0, iiop("orb.example", 2809, kKey, {{20, ssl_module(2810)}})}}), Finding::kWarning,
       "profiles[0].components[0].component_data", "14-octet layout"},
      {"octets behind the last component", ior(kId, {{0, iiop("orb.example", 2809, kKey, {}, true, {1, 2, 3, 4})}}),
       Finding::kWarning, "profiles[0].profile_data", "4 octets behind the last field"},
      {"octets behind the reference", ior(kId, {{0, iiop("orb.example", 2809, kKey, {})}}, true, {0, 0}),
       Finding::kWarning, "", "2 octets behind the reference"},
      {"byte order with other bits", bad_order, Finding::kWarning, "byte_order", "0x81"},
      {"nested byte order with other bits", odd_profile_order, Finding::kWarning,
       "profiles[0].profile_data.byte_order", "0x03"},
      {"empty key", ior(kId, {{0, iiop("orb.example", 2809, {}, {})}}), Finding::kWarning, "profiles[0].object_key",
       "empty"},
      {"repeated profile",
       ior(kId, {{0, iiop("orb.example", 2809, kKey, {})}, {0, iiop("orb.example", 2809, kKey, {})}}),
       Finding::kWarning, "profiles[1]", "repeats profiles[0]"},
      {"type id", ior("Echo", {{0, iiop("orb.example", 2809, kKey, {})}}), Finding::kWarning, "type_id",
       "IDL:name:major.minor"},
      {"no connectable profile", ior(kId, {{0xbadfaeca, vendor}}), Finding::kWarning, "profiles",
       "can connect through"},
      {"round trip: keys differ",
       ior(kId, {{0, iiop("orb.example", 2809, kKey, {})}, {0, iiop("orb.example", 2810, {'o', 't', 'h'}, {})}}),
       Finding::kWarning, "profiles[1].object_key", "written again"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Finding> fs = check(c.octets);
    bool found = false;
    for (const Finding &f : fs)
      found |= f.grade == c.grade && f.path == c.path && f.message.find(c.words) != std::string::npos;
    EXPECT_TRUE(found) << show(fs);
    // A reference the readers reject gives its error and nothing else.
    if (c.grade == Finding::kError) {
      EXPECT_EQ(fs.size(), 1u) << show(fs);
    }
  }
}

// Repeats are named by the first profile with the same octets, whether
// among the first few profiles, which are compared one by one, or past
// them, where a table finds them.
TEST(Check, NamesTheFirstProfileARepeatRepeats) {
  // Each profile's port, the same port for the same octets.
  const std::vector<guint16> ports = {1, 2, 3, 2, 5, 6, 7, 8, 9, 10, 11, 12, 3, 14, 15, 11, 17, 18, 19, 3};
  std::vector<std::pair<guint32, Cdr>> profiles;
  for (guint16 port : ports) profiles.push_back({0, iiop("orb.example", port, kKey, {})});
  std::string repeats;
  for (const Finding &f : check(ior(kId, profiles)))
    if (f.message.find("repeats") != std::string::npos) repeats += f.path + " " + f.message + "\n";
  EXPECT_EQ(repeats,
            "profiles[3] repeats profiles[1] octet for octet\n"
            "profiles[12] repeats profiles[2] octet for octet\n"
            "profiles[15] repeats profiles[10] octet for octet\n"
            "profiles[19] repeats profiles[2] octet for octet\n");
}

TEST(Check, ClassifiesHosts) {
  const struct {
    const char *host;
    HostKind kind;
  } cases[] = {{"127.0.0.1", kHostLoopback},     {"127.9.9.9", kHostLoopback},   {"::1", kHostLoopback},
               {"::ffff:127.0.0.1", kHostLoopback}, {"LocalHost.", kHostLoopback}, {"a.localhost", kHostLoopback},
               {"0.0.0.0", kHostUnspecified},    {"::", kHostUnspecified},       {"169.254.0.1", kHostLinkLocal},
               {"fe80::2", kHostLinkLocal},      {"10.0.0.1", kHostPrivate},     {"172.16.0.1", kHostPrivate},
               {"172.31.255.1", kHostPrivate},   {"172.32.0.1", kHostPublic},    {"100.64.0.1", kHostPrivate},
               {"fd00::1", kHostPrivate},        {"box", kHostUnqualified},      {"orb.example", kHostPublic},
               {"192.0.2.1", kHostPublic},       {"2001:db8::1", kHostPublic}};
  for (const auto &c : cases) EXPECT_EQ(classify_host(c.host), c.kind) << c.host;
}

// Repeated profiles are found by their octets in one pass: a scan of every
// pair took 9.4 s on 65,000 profiles. 200,000 distinct unknown profiles and
// one repeat are checked well within a bound only a pairwise scan breaks,
// under the sanitizers too.
TEST(Check, FindsARepeatedProfileAmongManyInLinearTime) {
  constexpr guint32 kProfiles = 200000;
  std::vector<std::pair<guint32, Cdr>> profiles;
  profiles.reserve(kProfiles + 1);
  for (guint32 i = 0; i < kProfiles; i++) {
    Cdr body(true, true);
    body.ulong(i);
    profiles.emplace_back(0x4f4d0000u, body);
  }
  profiles.push_back(profiles[7]);
  Bytes octets = ior(kId, profiles);
  gint64 start = g_get_monotonic_time();
  std::vector<Finding> fs = check(octets);
  double seconds = double(g_get_monotonic_time() - start) / G_USEC_PER_SEC;
  EXPECT_LT(seconds, 60) << "a pairwise scan";
  gsize repeats = 0;
  for (const Finding &f : fs)
    if (f.message.rfind("repeats profiles[", 0) == 0) {
      repeats++;
      EXPECT_EQ(f.path, "profiles[200000]");
      EXPECT_EQ(f.message, "repeats profiles[7] octet for octet");
    }
  EXPECT_EQ(repeats, 1u) << show(fs);
}

// Findings of the grade and path given, one a line: "GRADE PATH: MESSAGE".
std::string findings_at(const std::vector<Finding> &fs, const std::string &path_prefix) {
  std::string s;
  for (const Finding &f : fs)
    if (f.path.rfind(path_prefix, 0) == 0)
      s += std::string(finding_grade_name(f.grade)) + " " + f.path + ": " + f.message + "\n";
  return s;
}

// Components the walk decodes where they parse: one that does not is a
// warning each, saying where its decoding broke, the octet counted in the
// reference.
TEST(Check, SaysWhereEachComponentThatDoesNotParseBreaks) {
  const Bytes orb_type = {1, 0xaa};                   // no room for the ulong
  const Bytes alternate_host = {1, 0, 0, 0, 0xff, 0, 0, 0};  // a host of 255 octets
  const Bytes policies = {1, 0, 0, 0, 2, 0, 0, 0};    // two policies, none there
  Bytes octets = ior(kId, {{0, iiop("orb.example", 2809, kKey, {{0, orb_type}, {3, alternate_host}, {2, policies}})}});
  EXPECT_EQ(findings_at(check(octets), "profiles[0].components"),
            "warning profiles[0].components[0]: TAG_ORB_TYPE does not parse: "
            "profiles[0].components[0].component_data.orb_type: needs 4 octets, 0 left in the encapsulation at octet "
            "82; shown as hex: clients that read it refuse the reference or pass over it\n"
            "warning profiles[0].components[1]: TAG_ALTERNATE_IIOP_ADDRESS does not parse: "
            "profiles[0].components[1].component_data.host: length 255 reaches past the end of the encapsulation (0 "
            "octets left) at octet 96; shown as hex: clients that read it refuse the reference or pass over it\n"
            "warning profiles[0].components[2]: TAG_POLICIES does not parse: "
            "profiles[0].components[2].component_data.policies[0].policy_type: needs 4 octets, 0 left in the "
            "encapsulation at octet 116; shown as hex: clients that read it refuse the reference or pass over it\n");
}

// A CSIv2 mechanism list cut short by its last field.
TEST(Check, SaysWhereACsiMechanismListBreaks) {
  Cdr m(true, true);
  m.octet(0);                      // stateful
  m.ulong(1);                      // one mechanism
  m.ushort(0x66);                  // target_requires
  m.ulong(36).sequence({});        // transport: TAG_TLS_SEC_TRANS, no data
  m.ushort(0).ushort(0).sequence({}).sequence({});  // as_context
  m.ushort(0).ushort(0).ulong(0).ulong(0);          // sas_context without supported_identity_types
  Bytes octets = ior(kId, {{0, iiop("orb.example", 2809, kKey, {{33, m.bytes()}})}});
  EXPECT_EQ(findings_at(check(octets), "profiles[0].components"),
            "warning profiles[0].components[0]: TAG_CSI_SEC_MECH_LIST does not parse: "
            "profiles[0].components[0].component_data.mechanisms[0].sas_context.supported_identity_types: needs 4 "
            "octets, 0 left in the encapsulation at octet 124; shown as hex: clients that read it refuse the "
            "reference or pass over it\n");
}

}  // namespace
