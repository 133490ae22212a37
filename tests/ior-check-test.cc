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
  // Minor version 2 is fixed here, so a component list follows the key, and an empty comps still
  // writes its count of 0. A test of an IIOP 1.0 body has to call iiop_body itself.
  Cdr b = iop_fuzz::iiop_body(le, 2, host, port, key);
  // The count comes from comps, so the list is well formed however broken the data inside it are.
  // Each component's data go in as given, with a byte order of their own in their first octet,
  // whatever le says for the body around them.
  b.ulong(guint32(comps.size()));
  for (const auto &[tag, data] : comps) b.ulong(tag).sequence(data);
  // These octets go in raw, behind the last component but still inside the profile's own length,
  // so they are a finding on profile_data and not on the reference.
  b.octets(behind);
  return b;
}

// Wraps the profiles into a whole reference. What is passed as behind follows the encapsulation
// and is counted by no length in it, which is what the case of octets behind the reference needs.
// An empty type_id with no profiles makes the nil reference.
Bytes ior(const std::string &type_id, const std::vector<std::pair<guint32, Cdr>> &profiles, bool le = true,
          Bytes behind = {}) {
  return iop_fuzz::ior_encaps(le, type_id, profiles).octets(behind).bytes();
}

// The component_data of an alternate address (tag 3 in the cases below): an encapsulation of its
// own holding a host and a port, whose alignment starts afresh at its byte-order octet.
Bytes alternate(const std::string &host, guint16 port) {
  Cdr c(true, true);
  c.string(host).ushort(port);
  return c.bytes();
}

// Integrity and Confidentiality supported, and required unless said.
// Supporting what it requires, and Integrity and Confidentiality besides.
Bytes ssl_standard(guint16 port, guint16 requires_ = 6, guint16 supports = 6) {
  // Or-ing requires_ into supports keeps the component consistent: ssl_standard(2810, 0x46)
  // supports 0x46, and ssl_standard(0, 1) supports 7. A case that requires something unsupported
  // can't be built with this and writes its octets by hand.
  Cdr c(true, true);
  c.ushort(guint16(supports | requires_)).ushort(requires_).ushort(port);
  return c.bytes();
}

// The SSL component in its longer layout, with ulongs where ssl_standard has ushorts: the
// byte-order octet, 3 of padding, two ulongs up to octet 11 and the port in octets 12 and 13, 14
// in all. The port is written low octet first to agree with the little-endian encapsulation: 2810
// is 0x0afa, so 0xfa and then 0x0a.
Bytes ssl_module(guint16 port) {
  Cdr c(true, true);
  c.ulong(6).ulong(6).octet(guint8(port)).octet(guint8(port >> 8));
  return c.bytes();
}

// The octet numbers expected further down, and the index 36 patched in one test, follow from the
// lengths of this key, of kId and of the host "orb.example". A longer one can move them all.
const Bytes kKey = {'e', 'c', 'h', 'o'};
const char *kId = "IDL:Echo:1.0";

std::vector<Finding> check(const Bytes &b) { return check_octets(b.data(), b.size()); }

// One line for each finding, in the order the check gives them, so comparing with a literal also
// pins the order and lets no extra finding through. No findings give the empty string.
std::string show(const std::vector<Finding> &fs) {
  std::string s;
  for (const Finding &f : fs) s += std::string(finding_grade_name(f.grade)) + " " + f.path + ": " + f.message + "\n";
  return s;
}

TEST(Check, CleanReferencesGiveNoFinding) {
  Cdr cs(true, true);
  // A code sets component: for char and then for wchar, a native code set followed by a count of 0
  // conversion sets.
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
  // Comparing the text with "" instead of testing for emptiness makes a failure print the findings
  // that should not be there. The list also covers a big-endian reference around little-endian
  // profile and component data, and an SSL component that requires nothing beside a plain port.
  for (const Bytes &b : cases) EXPECT_EQ(show(check(b)), "");
}

TEST(Check, ReportsEachFindingAtItsPath) {
  Bytes bad_order = ior(kId, {{0, iiop("orb.example", 2809, kKey, {})}});
  // The lowest bit stays 1, so the reference still reads as little-endian and the rest of it
  // parses; only the other bits are out of place. An even value here would flip the byte order and
  // give a malformed reference instead.
  bad_order[0] = 0x81;
  Cdr odd_inner(true, true);
  odd_inner.octet(1).octet(2).string("orb.example").ushort(2809).sequence(kKey).ulong(0);
  Bytes odd_profile_order = ior(kId, {{0, odd_inner}});
  // How 36 comes about: the byte-order octet and padding fill 0 to 3, the type id's length 4 to 7,
  // its 13 octets with the NUL 8 to 20, padding up to 23, then the profile count at 24, the tag at
  // 28 and the profile's length at 32. As above, 0x03 keeps the lowest bit and so the byte order.
  odd_profile_order[36] = 0x03;  // the profile's byte-order octet
  Cdr vendor(true, true);
  // This body goes under a tag other than 0 and has an empty host and port 0, so a reference
  // holding it alone leaves a client nothing to connect through.
  vendor.octet(1).octet(2).string("").ushort(0).sequence(kKey);
  Cdr iiop10_empty_list = iop_fuzz::iiop_body(true, 0, "orb.example", 2809, kKey);
  // An IIOP 1.0 body ends with its object key. These four zero octets are what a later minor
  // version would write as the count of an empty component list, and they are to be reported as
  // that and not merely as stray octets.
  iiop10_empty_list.ulong(0);
  // A case passes if one finding has this grade, exactly this path and a message containing these
  // words. Other findings may stand beside it, so a new check does not break the table unless it
  // touches the malformed case.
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
      {"an empty component list behind an IIOP 1.0 key", ior(kId, {{0, iiop10_empty_list}}), Finding::kWarning,
       "profiles[0].components", "an empty component list behind the key of an IIOP 1.0 profile"},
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
    // Matches are gathered over all the findings, since the one looked for need not come first.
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
  // Only the port varies, so equal ports mean equal octets. Port 3 stands at 2, 12 and 19: the
  // last must be named a repeat of profiles[2], not of the nearer profiles[12]. Port 11 stands at
  // 10 and 15, so there the first occurrence itself lies further down the list.
  std::vector<std::pair<guint32, Cdr>> profiles;
  for (guint16 port : ports) profiles.push_back({0, iiop("orb.example", port, kKey, {})});
  std::string repeats;
  // Only the messages about repeats are kept, so findings of other kinds on these profiles can't
  // disturb the comparison.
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
  // Room for the repeat as well, so that appending it below does not reallocate and move 200,000
  // bodies.
  profiles.reserve(kProfiles + 1);
  for (guint32 i = 0; i < kProfiles; i++) {
    Cdr body(true, true);
    // The index makes each body differ from the others; with equal bodies nearly every profile
    // would be a repeat and the single one expected below could not be told apart.
    body.ulong(i);
    profiles.emplace_back(0x4f4d0000u, body);
  }
  // A copy of profile 7, tag and body, which lands at index 200000, behind all the distinct ones.
  // A pairwise scan has its longest way to go there.
  profiles.push_back(profiles[7]);
  Bytes octets = ior(kId, profiles);
  // The clock starts after the reference is built, so the bound measures the check alone. The
  // clock is monotonic, so a change of the system time during the run does not count.
  gint64 start = g_get_monotonic_time();
  std::vector<Finding> fs = check(octets);
  double seconds = double(g_get_monotonic_time() - start) / G_USEC_PER_SEC;
  // Pairwise cost grows with the square of the count: 9.4 s for 65,000 profiles becomes about 9.4
  // × (200/65)², or 89 s, for 200,000. A linear pass stays far below 60 s even on a slow machine,
  // so the bound tells the two apart without being a tight timing test.
  EXPECT_LT(seconds, 60) << "a pairwise scan";
  gsize repeats = 0;
  // Other findings are passed over here, as these profiles may earn some that have nothing to do
  // with repeats. Searching backwards from position 0 can match only at the start of the message,
  // so this is a test for a prefix.
  for (const Finding &f : fs)
    if (f.message.rfind("repeats profiles[", 0) == 0) {
      repeats++;
      EXPECT_EQ(f.path, "profiles[200000]");
      EXPECT_EQ(f.message, "repeats profiles[7] octet for octet");
    }
  // Counting catches both a missed repeat, for which the loop would have checked nothing, and one
  // reported twice.
  EXPECT_EQ(repeats, 1u) << show(fs);
}

// Findings of the grade and path given, one a line: "GRADE PATH: MESSAGE".
std::string findings_at(const std::vector<Finding> &fs, const std::string &path_prefix) {
  // The path is matched as a prefix: "profiles[0].components" takes in the list and whatever lies
  // beneath it but leaves out profiles[0].host, and "profiles" leaves out only what concerns the
  // type id or the reference as a whole.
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
  // The first octet is the byte order. A ulong would be aligned to offset 4, but the data end
  // after offset 1, so nothing is left to read.
  const Bytes orb_type = {1, 0xaa};                   // no room for the ulong
  const Bytes alternate_host = {1, 0, 0, 0, 0xff, 0, 0, 0};  // a host of 255 octets
  const Bytes policies = {1, 0, 0, 0, 2, 0, 0, 0};    // two policies, none there
  // The first component's data start at octet 80. They end after 2 octets, hence the break at 82.
  // The second's start at 92 and its bad length stands 4 octets in, at 96: a length that reaches
  // too far is placed at the length itself. The third's run from 108 to 115, so the missing policy
  // is placed at their end, 116. All three must be reported, so one broken component must not stop
  // the walk over the others.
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

// Inside a component that parses, a policy's value or a CSIv2 transport's
// data that does not: at the octets' path, by what they are.
TEST(Check, SaysWhereAValueInsideAComponentBreaks) {
  Cdr policies(true, true);
  // The list itself is whole: one policy, its type, and a value of one octet. That octet is the
  // value's own byte order, so the break comes one level further in, at octet 97, just behind the
  // value that stands at 96.
  policies.ulong(1).ulong(23).sequence({1});  // a RebindPolicy value without its short
  Cdr m(true, true);
  // Here too the lone octet is a byte order with no fields behind it. This component's data start
  // at octet 108 and the transport data at 128, which puts the break at 129.
  m.octet(0).ulong(1).ushort(0).ulong(36).sequence({1});  // TLS_SEC_TRANS data without its fields
  // The rest of the mechanism has to be complete. If it were cut short, the component as a whole
  // would fail to parse and the finding would move up to the component's path.
  m.ushort(0).ushort(0).sequence({}).sequence({}).ushort(0).ushort(0).ulong(0).ulong(0).ulong(0);
  Bytes octets = ior(kId, {{0, iiop("orb.example", 2809, kKey, {{2, policies.bytes()}, {33, m.bytes()}})}});
  EXPECT_EQ(findings_at(check(octets), "profiles[0].components"),
            "warning profiles[0].components[0].component_data.policies[0].value: the value of policy "
            "REBIND_POLICY_TYPE does not parse: profiles[0].components[0].component_data.policies[0].value.rebind_mode: "
            "needs 2 octets, 0 left in the encapsulation at octet 97; shown as hex: clients that read it refuse the "
            "reference or pass over it\n"
            "warning profiles[0].components[1].component_data.mechanisms[0].transport_mech.data: the transport data "
            "of TAG_TLS_SEC_TRANS does not parse: "
            "profiles[0].components[1].component_data.mechanisms[0].transport_mech.data.target_supports: needs 2 "
            "octets, 0 left in the encapsulation at octet 129; shown as hex: clients that read it refuse the "
            "reference or pass over it\n");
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
  // The component's data start at octet 80 and are 44 octets long, so the missing last ulong is
  // placed at 124. The TLS transport's data are empty as well, yet just the one finding is
  // expected: a component that does not parse is reported as a whole, not also by its parts.
  Bytes octets = ior(kId, {{0, iiop("orb.example", 2809, kKey, {{33, m.bytes()}})}});
  EXPECT_EQ(findings_at(check(octets), "profiles[0].components"),
            "warning profiles[0].components[0]: TAG_CSI_SEC_MECH_LIST does not parse: "
            "profiles[0].components[0].component_data.mechanisms[0].sas_context.supported_identity_types: needs 4 "
            "octets, 0 left in the encapsulation at octet 124; shown as hex: clients that read it refuse the "
            "reference or pass over it\n");
}

// Hosts as resolvers read them: every spelling inet_aton takes is the
// address it takes it for, and the same text inet_aton refuses is a name.
TEST(Ipv4Text, ReadsAsInetAtonReads) {
  // The numbers sit at the edges of the rule that the last part fills all the octets the earlier
  // ones leave. After two parts it may reach 65535, after one 16777215, and alone 4294967295; one
  // more is refused. A leading 0 means octal, so 0377 is 255, 0400 is too large and 08 is no
  // number at all.
  const char *cases[] = {
      "127.0.0.1", "127.1", "0x7f.1", "0X7F.0.0.1", "2130706433", "0177.0.0.1", "28091", "0", "00", "0x0",
      "1.2.3", "1.2.65535", "1.2.65536", "1.16777215", "1.16777216", "4294967295", "4294967296",
      "99999999999999999999", "0xffffffff", "0x100000000", "255.255.255.255", "256.1.1.1", "1.2.3.256",
      "1.2.3.4.5", "1.2.3.", ".1.2.3", "1..2", "08", "09.1.1.1", "0x", "0x.1", "0xg", "1.0x", "-1", "+1", "1a",
      "a1", "", "orb.example", "1.2.3.4x", "01.02.03.04", "0x1.0x2.0x3.0x4", "0377.0377.0377.0377", "0400.0.0.1",
      "127.0.0.1:2809", "::1",
  };
  for (const char *text : cases) {
    SCOPED_TRACE(text);
    in_addr want;
    // The C library's own answer is the expected value, so the table needs no results written out
    // and the two can't drift apart. On a refusal want holds nothing usable.
    bool libc = inet_aton(text, &want) == 1;
    guint8 got[4];
    // An ASSERT, not an EXPECT: the comparison below reads got, which means something only if both
    // sides took the text as an address.
    ASSERT_EQ(ipv4_from_text(text, got), libc);
    if (libc) {
      // in_addr holds the address in network order, so its octets in memory are those of the
      // dotted form from left to right, and got must hold them in that order on a host of either
      // byte order.
      EXPECT_EQ(memcmp(got, &want, 4), 0) << ipv4_dotted(got);
    }
  }
  guint8 a[4];
  for (const char *legacy : {"127.1", "0x7f.1", "2130706433", "0177.0.0.1", "28091", "01.2.3.4"})
    EXPECT_TRUE(ipv4_legacy_spelling(legacy, a)) << legacy;
  // Neither the usual dotted form nor text that is no IPv4 address counts as legacy. "1.2.3.4.5"
  // has a part too many and is therefore a name.
  for (const char *plain : {"127.0.0.1", "192.0.2.1", "orb.example", "::1", "1.2.3.4.5"})
    EXPECT_FALSE(ipv4_legacy_spelling(plain, a)) << plain;
}

// A host in a legacy spelling: which address it is, and what that address
// is to a client.
TEST(Check, SaysWhichAddressALegacyIpv4HostIs) {
  const struct {
    const char *host;
    const char *findings;
  } cases[] = {
      {"127.1",
       "warning profiles[0].host: host \"127.1\" is 127.0.0.1 to resolvers, which take a number, fewer than four "
       "parts, or octal or hex parts for an IPv4 address: write 127.0.0.1 if that is meant, else the name\n"
       "warning profiles[0].host: host \"127.1\" (127.0.0.1) is a loopback address: a client elsewhere reaches "
       "itself\n"},
      {"28091",
       "warning profiles[0].host: host \"28091\" is 0.0.109.187 to resolvers, which take a number, fewer than four "
       "parts, or octal or hex parts for an IPv4 address: write 0.0.109.187 if that is meant, else the name\n"
       "warning profiles[0].host: host \"28091\" (0.0.109.187) lies in 0.0.0.0/8, which is no host's address: "
       "where a client's connection goes is up to its system\n"},
      {"0xc0.0.2.1",
       "warning profiles[0].host: host \"0xc0.0.2.1\" is 192.0.2.1 to resolvers, which take a number, fewer than "
       "four parts, or octal or hex parts for an IPv4 address: write 192.0.2.1 if that is meant, else the name\n"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(findings_at(check(ior(kId, {{0, iiop(c.host, 2809, kKey, {})}})), "profiles"), c.findings) << c.host;
  // An alternate address is read the same way.
  Bytes alt = ior(kId, {{0, iiop("orb.example", 2809, kKey, {{3, alternate("0177.1", 2810)}})}});
  // Only a piece of the text is looked for, the address that 0177.1 stands for and its kind; the
  // full wording is pinned by the table above.
  EXPECT_NE(findings_at(check(alt), "profiles[0].components[0].component_data.host").find("(127.0.0.1) is a loopback"),
            std::string::npos);
}

// A nil reference whose type id holds more than its NUL.
TEST(Check, NotesATypeIdHoldingANul) {
  Cdr c(true, true);
  // The length says 4 and the four octets are NUL, a, b, NUL. With the byte-order octet, padding
  // and the length in front, the first NUL is at octet 8. The closing ulong is a profile count of
  // 0, which makes the reference nil.
  c.ulong(4).octet(0).octet('a').octet('b').octet(0).ulong(0);
  EXPECT_EQ(show(check(c.bytes())),
            "note type_id: the type id's octets hold a NUL at octet 8, before their end (\"\\x00ab\"): readers take "
            "the id to end there, at \"\"\n");
  // The usual nil reference, whose id is its NUL alone, gives none.
  Cdr nil(true, true);
  // An empty string is written with length 1, its NUL. That NUL is the id's end and not something
  // before it, so it must not set off the note.
  nil.string("").ulong(0);
  EXPECT_EQ(show(check(nil.bytes())), "");
}

// What a profile's transport says against its addresses and ports.
TEST(Check, WeighsAProfilesWaysInAgainstItsTransport) {
  // A profile that names its protocol and writes its port as a string, where IIOP has a ushort.
  // The protocol is what the host is weighed against: an address of the other family fails, while
  // a name passes, since it may resolve to either.
  auto generic = [](const std::string &protocol, const std::string &host) {
    Cdr b(true, true);
    b.octet(1).octet(2).string(protocol).string(host).string("2809").ulong(0);
    return b;
  };
  // A CSIv2 mechanism list of one mechanism, with what it and its
  // authentication layer require.
  auto csi = [](guint16 requires_, guint16 as_requires, guint32 transport = 34, Bytes transport_data = {}) {
    // One mechanism, complete to its last field so that it parses. 0x40 is EstablishTrustInClient:
    // the authentication layer supports it throughout, and as_requires says whether it also
    // demands it. If it does, a password meets the mechanism's requirement and no certificate is
    // needed.
    Cdr m(true, true);
    m.octet(0).ulong(1).ushort(requires_).ulong(transport).sequence(transport_data);
    m.ushort(0x40).ushort(as_requires).sequence({}).sequence({});
    m.ushort(0).ushort(0).ulong(0).ulong(0).ulong(0);
    return m.bytes();
  };
  // TLS_SEC_TRANS: what it supports and requires, and one address.
  auto tls = [](guint16 requires_, const char *host = "orb.example", guint16 port = 2810) {
    Cdr t(true, true);
    // The fixed 0x66 covers both 6 and 0x46, the values passed as requires_, so these cases don't
    // also draw the finding about unsupported requirements. An empty host or port 0 gives an
    // address that parses but can't be connected to.
    t.ushort(0x66).ushort(requires_).ulong(1).string(host).ushort(port);
    return t.bytes();
  };
  Cdr unix_trans(true, true);
  // The host's name and the path of the socket on it. The expected warning quotes both, since only
  // a client on that same host can use the path.
  unix_trans.string("vm").string("/tmp/on/sock");
  const Bytes unix_only = unix_trans.bytes();
  // The cases mostly come in pairs, one that draws a finding and a near neighbour that must stay
  // quiet: a UNIX socket with port 0 and with port 2809, or a mechanism requiring 0x46 with and
  // without a password. Where the transport is TLS (tag 36), its own data decide about the
  // certificate: tls(0x46) gives the note and tls(6) none, though the mechanism says 0x46 in both.
  const struct {
    const char *name;
    Bytes octets;
    const char *findings;  // at "profiles"
  } cases[] = {
      {"IPv4 address in an IPv6 profile", ior(kId, {{0x4b4c5800, generic("IPv6", "192.0.2.1")}}),
       "warning profiles[0].host: host \"192.0.2.1\" is an IPv4 address in a profile for IPv6: a client connects to "
       "it as IPv6 and fails\n"},
      {"IPv6 address in an IPv4 profile", ior(kId, {{0x4b4c5800, generic("IPv4", "2001:db8::1")}}),
       "warning profiles[0].host: host \"2001:db8::1\" is an IPv6 address in a profile for IPv4: a client connects "
       "to it as IPv4 and fails\n"},
      {"a name in an IPv6 profile", ior(kId, {{0x4b4c5800, generic("IPv6", "orb.example")}}), ""},
      {"port 0 and a UNIX socket only", ior(kId, {{0, iiop("orb.example", 0, kKey, {{0x41545402, unix_only}})}}),
       "warning profiles[0].port: port 0: the only way in is the UNIX socket \"/tmp/on/sock\" of "
       "TAG_OMNIORB_UNIX_TRANS, which only omniORB clients on host \"vm\" reach\n"},
      {"a UNIX socket beside a port", ior(kId, {{0, iiop("orb.example", 2809, kKey, {{0x41545402, unix_only}})}}), ""},
      {"a plain port beside SSL that requires Confidentiality",
       ior(kId, {{0, iiop("orb.example", 2809, kKey, {{20, ssl_standard(2810, 4)}})}}),
       "note profiles[0].components[0].component_data.target_requires: the target requires Confidentiality, which a "
       "plain connection cannot give: a server that holds to it refuses clients on the plain port 2809, and clients "
       "that honour it connect only to the SSL port 2810\n"},
      {"SSL only, requiring a client's certificate",
       ior(kId, {{0, iiop("orb.example", 0, kKey, {{20, ssl_standard(2810, 0x46)}})}}),
       "note profiles[0].components[0].component_data.target_requires: the target requires EstablishTrustInClient: a "
       "client needs a certificate of its own to connect\n"
       "warning profiles[0].port: port 0: the SSL component's port is the only way in, and a corbaloc: URL of this "
       "reference loses it\n"},
      {"CSIv2 requiring a client's certificate", ior(kId, {{0, iiop("orb.example", 2809, kKey, {{33, csi(0x46, 0)}})}}),
       "note profiles[0].components[0].component_data.mechanisms[0].target_requires: the target requires "
       "EstablishTrustInClient of the transport (its as_context does not): a client needs a certificate of its own "
       "to connect\n"},
      {"CSIv2 requiring a password", ior(kId, {{0, iiop("orb.example", 2809, kKey, {{33, csi(0x46, 0x40)}})}}), ""},
      {"CSIv2 over TLS requiring a client's certificate",
       ior(kId, {{0, iiop("orb.example", 0, kKey, {{33, csi(0x46, 0x40, 36, tls(0x46))}})}}),
       "note profiles[0].components[0].component_data.mechanisms[0].transport_mech.data.target_requires: the TLS "
       "transport requires EstablishTrustInClient: a client needs a certificate of its own to connect\n"},
      {"CSIv2 over TLS without one", ior(kId, {{0, iiop("orb.example", 0, kKey, {{33, csi(0x46, 0, 36, tls(6))}})}}),
       ""},
      // Secure endpoints no client can connect to.
      {"an SSL component of port 0", ior(kId, {{0, iiop("orb.example", 2809, kKey, {{20, ssl_standard(0, 1)}})}}),
       "warning profiles[0].components[0].component_data.port: the SSL component's port is 0: it names no secure "
       "address, and a client that needs SSL has none to connect to\n"},
      {"a CSIv2 TLS address of port 0",
       ior(kId, {{0, iiop("orb.example", 2809, kKey, {{33, csi(0x46, 0, 36, tls(6, "orb.example", 0))}})}}),
       "warning profiles[0].components[0].component_data.mechanisms[0].transport_mech.data.addresses[0].port: the "
       "TLS address's port is 0: no client can connect to it\n"},
      {"a CSIv2 TLS address of no host",
       ior(kId, {{0, iiop("orb.example", 2809, kKey, {{33, csi(0x46, 0, 36, tls(6, ""))}})}}),
       "warning profiles[0].components[0].component_data.mechanisms[0].transport_mech.data.addresses[0].host_name: "
       "the TLS address's host is empty: no client can connect to it\n"},
      {"a CSIv2 TLS address on loopback",
       ior(kId, {{0, iiop("orb.example", 2809, kKey, {{33, csi(0x46, 0, 36, tls(6, "127.0.0.1"))}})}}),
       "warning profiles[0].components[0].component_data.mechanisms[0].transport_mech.data.addresses[0].host_name: "
       "host \"127.0.0.1\" is a loopback address: a client elsewhere reaches itself\n"},
      {"a plain port beside SSL that requires nothing",
       ior(kId, {{0, iiop("orb.example", 2809, kKey, {{20, ssl_standard(2810, 1)}})}}), ""},
      // Requirements the target does not support.
      {"SSL requiring what it does not support",
       ior(kId, {{0, iiop("orb.example", 0, kKey, {{20, [] {
                           Cdr s(true, true);
                           // Built by hand because ssl_standard would add the requirement to what
                           // is supported. Required 0x06 less supported 0x02 leaves 0x04,
                           // Confidentiality, the one bit the message must name.
                           s.ushort(0x02).ushort(0x06).ushort(2810);
                           return s.bytes();
                         }()}})}}),
       "warning profiles[0].components[0].component_data.target_requires: the target requires Confidentiality, which "
       "its target_supports does not hold: a client that honours both finds no way to connect\n"
       "warning profiles[0].port: port 0: the SSL component's port is the only way in, and a corbaloc: URL of this "
       "reference loses it\n"},
      {"a TLS transport requiring what it does not support",
       ior(kId, {{0, iiop("orb.example", 0, kKey, {{33, csi(0x46, 0x40, 36, [] {
                           Cdr t(true, true);
                           // Required 0x46 less supported 0x06 leaves 0x40,
                           // EstablishTrustInClient. Two findings are due at the same path, the
                           // contradiction and then the need for a certificate, as neither stands
                           // in for the other.
                           t.ushort(0x06).ushort(0x46).ulong(1).string("orb.example").ushort(2810);
                           return t.bytes();
                         }())}})}}),
       "warning profiles[0].components[0].component_data.mechanisms[0].transport_mech.data.target_requires: the "
       "target requires EstablishTrustInClient, which its target_supports does not hold: a client that honours both "
       "finds no way to connect\n"
       "note profiles[0].components[0].component_data.mechanisms[0].transport_mech.data.target_requires: the TLS "
       "transport requires EstablishTrustInClient: a client needs a certificate of its own to connect\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The whole text is compared, so a case also fails on a finding too many or out of order.
    // Findings on a profile's components come before the one on its port 0.
    EXPECT_EQ(findings_at(check(c.octets), "profiles"), c.findings);
  }
}

// omniNames listing its endpoints of both families as alternates: one
// note for the profile, not a warning for each address.
TEST(Check, NotesAddressesOfBothFamiliesOnce) {
  Bytes octets = ior(kId, {{0, iiop("192.0.2.1", 2809, kKey,
                                    {{3, alternate("2001:db8::1", 2809)},
                                     {3, alternate("192.0.2.2", 2809)},
                                     {3, alternate("2001:db8::2", 2809)},
                                     {3, alternate("198.51.100.1", 2809)}})}});
  // All findings are compared here, not only those under one path, so a further warning for any
  // single address would fail the test.
  EXPECT_EQ(show(check(octets)),
            "note profiles[0]: addresses of both families, the host and its alternates: 3 IPv4 and 2 IPv6; a client of "
            "one family reaches the object only through those of its own\n");
}

}  // namespace
