// The tool's walk against the module's readers: on every shipped example,
// every input of the fuzz corpus and every truncation of each, the walk
// accepts exactly what Brenk_demarshal_IOR accepts and stops where it
// stops; on crafted damage it names the field, the reason and the octet;
// and `ior decode` says the same.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../fuzz/walk-summary.h"
#include "iop/iop-profiles.h"
#include "platform/objref.h"
#include "ref/decoded.h"
#include "ref/secure-endpoints.h"
#include "support/cdr-writer.h"
#include "support/octets.h"
#include "view/explain-text.h"
#include "wire/walk.h"

using iop_fuzz::Bytes;
using iop_fuzz::Cdr;
using ior::wire::Role;
using ior::wire::Tree;

namespace {

// Whether the readers accept the octets, and where their cursor stands in
// the reference's own data when they are done.
bool readers_accept(const Bytes &b, gsize *stopped = nullptr) {
  RecvBuffer *buf = giop_recv_buffer_new_encapsulation(b.data(), b.size());
  if (!buf) return false;
  std::vector<RefNote> notes;
  gboolean failed;
  {
    NoteCapture quiet(&notes);  // the code sets warning of the omniORB examples
    failed = Brenk_demarshal_IOR(nullptr, buf, nullptr, nullptr);
  }
  if (stopped) *stopped = gsize(MIN(buf->read_pos, buf->read_end) - buf->storage);
  giop_recv_buffer_unuse(buf);
  return !failed;
}

std::vector<std::string> files_in(const std::string &dir) {
  std::vector<std::string> out;
  GDir *d = g_dir_open(dir.c_str(), 0, nullptr);
  if (!d) return out;
  while (const char *name = g_dir_read_name(d)) out.push_back(dir + "/" + name);
  g_dir_close(d);
  return out;
}

// The shipped examples and the fuzz corpus of the reference harness, as
// encapsulations. A corpus input is a selector octet (big-endian body,
// little-endian body, encapsulation) and the octets; a body becomes an
// encapsulation behind a byte-order octet and three padding octets, which
// keeps every alignment.
std::vector<std::pair<std::string, Bytes>> references() {
  std::vector<std::pair<std::string, Bytes>> refs;
  for (const std::string &f : files_in(std::string(IOP_SOURCE_DIR) + "/examples"))
    if (g_str_has_suffix(f.c_str(), ".ior")) refs.emplace_back(f, reference_file_octets(f));
  for (const std::string &f : files_in(std::string(IOP_SOURCE_DIR) + "/fuzz/corpus/ior")) {
    gchar *data = nullptr;
    gsize n = 0;
    if (!g_file_get_contents(f.c_str(), &data, &n, nullptr) || n < 1) {
      g_free(data);
      continue;
    }
    auto *p = reinterpret_cast<const guint8 *>(data);
    Bytes b;
    if ((p[0] & 3) >= 2) {
      b.assign(p + 1, p + n);
    } else {
      b = {guint8(p[0] & 1), 0, 0, 0};
      b.insert(b.end(), p + 1, p + n);
    }
    refs.emplace_back(f, b);
    g_free(data);
  }
  return refs;
}

// The lines of an accepted reference cover every octet once, in order.
void expect_contiguous(const Tree &t, const std::string &what) {
  gsize at = 0;
  for (guint32 i : ior::view::explain_lines(t)) {
    auto [offset, length] = ior::view::explain_span(t, i);
    ASSERT_EQ(offset, at) << what << ": " << t.path(i) << " " << ior::view::explain_meaning(t, i);
    at += length;
  }
  EXPECT_EQ(at, t.size) << what;
}

TEST(Walk, AgreesWithTheReadersOnEveryReferenceAndTruncation) {
  auto refs = references();
  ASSERT_GE(refs.size(), 6u);
  guint cases = 0;
  for (const auto &[name, octets] : refs) {
    for (gsize n = 1; n <= octets.size(); n++) {
      Bytes cut(octets.begin(), octets.begin() + n);
      Tree t = ior::wire::walk(cut.data(), cut.size());
      gsize stopped = 0;
      bool accepted = readers_accept(cut, &stopped);
      ASSERT_EQ(t.ok(), accepted) << name << " cut to " << n << " octets: " << (t.ok() ? "" : t.stop_message());
      if (t.ok()) {
        expect_contiguous(t, name + " cut to " + std::to_string(n));
      } else {
        EXPECT_EQ(t.stop.reader_offset, stopped) << name << " cut to " << n << ": " << t.stop_message();
      }
      // A summary stops at the same place with the same words.
      Tree s = ior::wire::walk(cut.data(), cut.size(), ior::wire::Detail::kSummary);
      ASSERT_EQ(s.ok(), t.ok());
      if (!t.ok()) {
        EXPECT_EQ(s.stop_message(), t.stop_message());
      }
      cases++;
    }
  }
  EXPECT_GT(cases, 1000u);
}

// A container's octets are its children's: it starts where its first
// field does (a component at its tag, a profile at its tag, a string at
// its length), the padding before that field hanging under it but lying
// before it, and it ends where its last child ends, or its contents (a
// string's, an octet sequence's) do: every container read to its end, on
// every example and corpus input and every truncation of each. The views, explain's spans
// and the page's grid take a container's place from these.
TEST(Walk, ContainersSpanTheirChildren) {
  guint containers = 0;
  for (const auto &[name, octets] : references()) {
    for (gsize n = 1; n <= octets.size(); n++) {
      Tree t = ior::wire::walk(octets.data(), n);
      for (guint32 i = 0; i < t.nodes.size(); i++) {
        const auto &node = t[i];
        // A container on the path of a stop holds what was read of it.
        if (node.first_child == ior::wire::kNoNode || !node.complete) continue;
        guint32 c = node.first_child;
        while (c != ior::wire::kNoNode && t[c].role == ior::wire::Role::kPadding) c = t[c].next_sibling;
        if (c != ior::wire::kNoNode) {
          ASSERT_EQ(node.offset, t[c].offset) << name << " cut to " << n << ": " << t.path(i) << ": first field " << t.path(c);
          for (guint32 p = node.first_child; p != c; p = t[p].next_sibling)
            ASSERT_EQ(t[p].offset + t[p].length, node.offset) << name << " cut to " << n << ": " << t.path(i) << ": padding not right before it";
        }
        const auto &last = t[node.last_child];
        gsize end = MAX(last.offset + last.length, node.value_offset + node.value_length);
        ASSERT_EQ(node.offset + node.length, end) << name << " cut to " << n << ": " << t.path(i) << ": last child " << t.path(node.last_child);
        containers++;
      }
    }
  }
  EXPECT_GT(containers, 10000u);
}

// What the walk and the reader each say of every profile and component,
// on every example, corpus input and truncation.
TEST(Walk, SaysWhatTheReaderSaysOfEveryField) {
  std::vector<RefNote> quiet;
  NoteCapture capture(&quiet);
  for (const auto &[name, octets] : references())
    for (gsize n = 0; n <= octets.size(); n++)
      ASSERT_EQ(iop_fuzz::walk_reader_difference(octets.data(), n), "") << name << " cut to " << n;
}

TEST(Walk, DecodeSaysWhatTheWalkSays) {
  for (const auto &[name, octets] : references()) {
    for (gsize n = 1; n < octets.size(); n += 7) {
      Bytes cut(octets.begin(), octets.begin() + n);
      Tree t = ior::wire::walk(cut.data(), cut.size());
      if (t.ok()) continue;
      GBytes *b = g_bytes_new(cut.data(), cut.size());
      DecodedRef ref;
      GError *error = nullptr;
      EXPECT_FALSE(ior_decode_octets(b, &ref, &error));
      g_bytes_unref(b);
      ASSERT_NE(error, nullptr);
      EXPECT_EQ(std::string(error->message), t.stop_message()) << name << " cut to " << n;
      g_error_free(error);
    }
  }
}

// --- crafted damage: the field, the reason and the offset ------------------

Bytes ior_of(bool le, const std::string &type_id, const std::vector<std::pair<uint32_t, Cdr>> &profiles,
             uint32_t count = ~0u) {
  return iop_fuzz::ior_encaps(le, type_id, profiles, count).bytes();
}

struct Damage {
  const char *name;
  Bytes octets;
  const char *path;
  const char *reason;  // the start of the reason
  gsize offset;
  bool read_on = false;  // the readers read the profile count before they look at the type id's NUL
};

std::vector<Damage> damages() {
  Bytes key = {'k'};
  std::vector<Damage> d;
  for (bool le : {true, false}) {
    // Type id "IDL:A:1.0" (length at 4, 10 octets at 8): profile count at
    // 20, first profile tag at 24, its length at 28, byte-order octet at 32.
    Cdr host_len(le, true);
    host_len.octet(1).octet(2).ulong(0xffffffffu);
    d.push_back({"host length 2^32-1", ior_of(le, "IDL:A:1.0", {{0, host_len}}), "profiles[0].host",
                 "length 4294967295 reaches past the end of the encapsulation (0 octets left)", 36});
    d.push_back({"version 1.3", ior_of(le, "IDL:A:1.0", {{0, iop_fuzz::iiop_body(le, 3, "h", 1, key)}}),
                 "profiles[0].iiop_version", "unsupported IIOP version 1.3", 33});
    Cdr v2(le, true);
    v2.octet(2).octet(0).string("h").ushort(1).sequence(key);
    d.push_back({"major version 2", ior_of(le, "IDL:A:1.0", {{0, v2}}), "profiles[0].iiop_version",
                 "unsupported IIOP version 2.0", 33});
    d.push_back({"count past the profiles", ior_of(le, "IDL:A:1.0", {}, 1), "profiles[0].tag",
                 "needs 4 octets, 0 left in the reference", 24});
    Cdr id_no_nul(le, true);
    id_no_nul.ulong(3).octets({'I', 'D', 'L'}).ulong(0);
    d.push_back({"type id without NUL", id_no_nul.bytes(), "type_id", "the string does not end in NUL", 10, true});
    // A NUL inside a string would cut it short for every reader of it.
    Cdr id_inner_nul(le, true);
    id_inner_nul.ulong(4).octets({'A', 0, 'B', 0}).ulong(0);
    d.push_back({"type id with a NUL inside", id_inner_nul.bytes(), "type_id",
                 "a NUL inside the string, before its last octet", 9, true});
    Cdr host_inner_nul(le, true);
    host_inner_nul.octet(1).octet(2).ulong(4).octets({'a', 0, 'b', 0}).ushort(1).sequence(key);
    d.push_back({"host with a NUL inside", ior_of(le, "IDL:A:1.0", {{0, host_inner_nul}}), "profiles[0].host",
                 "a NUL inside the string, before its last octet", 41});
    // A 1.1 profile has a component list behind its key, even an empty
    // one: one that ends at its key (as a 1.0 profile may) is cut short.
    d.push_back({"1.1 profile that ends at its key",
                 ior_of(le, "IDL:A:1.0", {{0, iop_fuzz::iiop_body(le, 1, "h", 1, key)}}), "profiles[0].components.length", "needs 4 octets, 0 left in the encapsulation", 49});
    Cdr empty(le, true);
    empty.string("IDL:A:1.0").ulong(1).ulong(0).ulong(0);
    d.push_back({"empty profile encapsulation", empty.bytes(), "profiles[0].profile_data",
                 "empty encapsulation: no byte-order octet", 28});
    // A component list: count at 44 behind the key (length 40, octet 44...).
    Cdr comp(le, true);
    comp.octet(1).octet(2).string("h").ushort(1).sequence(key).ulong(1).ulong(20).ulong(99);
    d.push_back({"component past its profile", ior_of(le, "IDL:A:1.0", {{0, comp}}),
                 "profiles[0].components[0].component_data",
                 "length 99 reaches past the end of the encapsulation (0 octets left)", 60});
    Cdr ssl_short(le, true);
    ssl_short.ulong(6).ulong(6);
    Cdr with_ssl(le, true);
    with_ssl.octet(1).octet(2).string("h").ushort(1).sequence(key).ulong(1).ulong(20).encaps(ssl_short);
    d.push_back({"SSL body of 9 octets", ior_of(le, "IDL:A:1.0", {{0, with_ssl}}),
                 "profiles[0].components[0].component_data.target_supports", "needs 10 octets, 8 left", 68});
    Cdr cs(le, true);
    cs.ulong(0x05010001).ulong(1000);
    Cdr with_cs(le, true);
    with_cs.octet(1).octet(0).ulong(1).ulong(1).encaps(cs);
    d.push_back({"code sets claiming 1000 conversions", ior_of(le, "IDL:A:1.0", {{1, with_cs}}),
                 "profiles[0].components[0].component_data.char.conversion_code_sets",
                 "1000 code sets reach past the end", 56});
  }
  return d;
}

TEST(Walk, NamesTheFieldReasonAndOctetOfCraftedDamage) {
  for (const Damage &c : damages()) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(readers_accept(c.octets));
    Tree t = ior::wire::walk(c.octets.data(), c.octets.size());
    ASSERT_FALSE(t.ok());
    EXPECT_EQ(t.path(t.stop.node), c.path);
    EXPECT_EQ(t.stop.detail.rfind(c.reason, 0), 0u) << t.stop.detail;
    EXPECT_EQ(t.stop.offset, c.offset) << t.stop_message();
    // Every line shown lies before the failure.
    if (!c.read_on) {
      for (guint32 i : ior::view::explain_lines(t)) EXPECT_LE(ior::view::explain_span(t, i).first, c.offset) << t.path(i);
    }
  }
}

// Behind a 1.0 profile's key: a component list is read as the profile's
// components; other octets are kept as they came, and the readers agree.
TEST(Walk, ReadsWhatFollowsTheKeyOfA10Profile) {
  for (bool le : {true, false}) {
    Cdr with_list = iop_fuzz::iiop_body(le, 0, "h", 0, {'k'});
    with_list.ulong(1).ulong(20).encaps(Cdr(le, true).ushort(6).ushort(6).ushort(2809));
    Cdr with_octets = iop_fuzz::iiop_body(le, 0, "h", 1, {'k'});
    with_octets.octets({0xde, 0xad, 0xbe});
    for (const auto &[body, path] : {std::pair{with_list, "profiles[0].components[0].component_data.port"},
                                     std::pair{with_octets, "profiles[0].trailing_octets"}}) {
      SCOPED_TRACE(std::string(path) + (le ? " LE" : " BE"));
      Bytes octets = ior_of(le, "IDL:A:1.0", {{0, body}});
      EXPECT_EQ(iop_fuzz::walk_reader_difference(octets.data(), octets.size()), "");
      Tree t = ior::wire::walk(octets.data(), octets.size());
      ASSERT_TRUE(t.ok()) << t.stop_message();
      expect_contiguous(t, path);
      bool found = false;
      for (guint32 i = 0; i < t.nodes.size(); i++) found = found || t.path(i) == path;
      EXPECT_TRUE(found);
    }
  }
}

// The node at a path with a role, or kNoNode.
guint32 find(const Tree &t, const std::string &path, Role role = Role::kValue) {
  for (guint32 i = 0; i < t.nodes.size(); i++)
    if (t[i].role == role && t.path(i) == path) return i;
  return ior::wire::kNoNode;
}

TEST(Walk, ShowsNestedEncapsulationsInTheirOwnOrderAndPadding) {
  // A little-endian reference whose IIOP profile is big-endian.
  Bytes octets = ior_of(true, "IDL:A:1.0", {{0, iop_fuzz::iiop_body(false, 0, "box", 4660, {1, 2, 3})}});
  Tree t = ior::wire::walk(octets.data(), octets.size());
  ASSERT_TRUE(t.ok()) << t.stop_message();
  guint32 bo = find(t, "profiles[0].profile_data.byte_order", Role::kByteOrder);
  ASSERT_NE(bo, ior::wire::kNoNode);
  EXPECT_EQ(t[bo].depth, 1);
  EXPECT_EQ(ior::view::explain_meaning(t, bo), "byte order: big-endian");
  guint32 port = find(t, "profiles[0].port");
  ASSERT_NE(port, ior::wire::kNoNode);
  EXPECT_EQ(ior::view::explain_meaning(t, port), "port 4660");
  EXPECT_FALSE(t[port].little);
  EXPECT_EQ(t[port].encaps, find(t, "profiles[0].profile_data"));
  guint32 host = find(t, "profiles[0].host");
  ASSERT_NE(host, ior::wire::kNoNode);
  EXPECT_EQ(ior::view::explain_meaning(t, host), "\"box\"");
  EXPECT_NE(find(t, "profiles[0].host.length", Role::kPadding), ior::wire::kNoNode);
  EXPECT_NE(find(t, "type_id.length", Role::kPadding), ior::wire::kNoNode);
}

TEST(Walk, DecodesKnownRawComponentsAndEscapesTheirText) {
  Cdr alt(true, true);
  alt.string("h\n2").ushort(2810);
  Cdr body(true, true);
  body.octet(1).octet(2).string("h").ushort(1).sequence({'k'}).ulong(2).ulong(3).encaps(alt).ulong(3).sequence(
      {0xff});
  Bytes octets = ior_of(true, "IDL:A:1.0", {{0, body}});
  Tree t = ior::wire::walk(octets.data(), octets.size());
  ASSERT_TRUE(t.ok()) << t.stop_message();
  expect_contiguous(t, "alternate");
  std::vector<std::string> seen;
  for (guint32 i : ior::view::explain_lines(t))
    if (t.path(i).find("components[") != std::string::npos && t[i].role == Role::kValue)
      seen.push_back(t.path(i) + " = " + ior::view::explain_meaning(t, i));
  EXPECT_NE(std::find(seen.begin(), seen.end(), "profiles[0].components[0].component_data.host = \"h\\n2\""),
            seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "profiles[0].components[0].component_data.port = port 2810"),
            seen.end());
  // The second one does not parse as an address: shown as raw octets.
  EXPECT_NE(std::find(seen.begin(), seen.end(),
                      "profiles[0].components[1].component_data = raw octets, kept as received"),
            seen.end());
}

// A CSIv2 mechanism's TLS transport is an encapsulation of its own, in its
// own byte order, inside the component's: its addresses are fields, and
// the decoded reference lists them beside the SSL component's port, with
// what each target requires. A transport that does not parse gives none.
TEST(Walk, ReadsTheTlsAddressesOfCsiv2Mechanisms) {
  auto mech_list = [](const Cdr &tls) {
    Cdr c(true, true);
    c.octet(1).ulong(1).ushort(0x40).ulong(36).encaps(tls);
    c.ushort(0).ushort(0).sequence({}).sequence({}).ushort(0).ushort(0).ulong(0).ulong(0).ulong(0);
    return c;
  };
  Cdr tls(false, true), ssl(true, true), cut(false, true);
  tls.ushort(0x66).ushort(0x42).ulong(2).string("tls.example").ushort(2812).string("tls2.example").ushort(2813);
  ssl.ushort(6).ushort(2).ushort(2810);
  cut.ushort(0x66).ushort(0x42).ulong(2).string("tls.example");
  Cdr body(true, true);
  body.octet(1).octet(2).string("h.example").ushort(2809).sequence({'k'}).ulong(3);
  body.ulong(20).encaps(ssl).ulong(33).encaps(mech_list(tls)).ulong(33).encaps(mech_list(cut));
  Bytes octets = ior_of(true, "IDL:A:1.0", {{0, body}});
  ASSERT_TRUE(readers_accept(octets));
  Tree t = ior::wire::walk(octets.data(), octets.size());
  ASSERT_TRUE(t.ok()) << t.stop_message();
  expect_contiguous(t, "csiv2");
  guint32 port = find(t, "profiles[0].components[1].component_data.mechanisms[0].transport_mech.data.addresses[1].port");
  ASSERT_NE(port, ior::wire::kNoNode);
  EXPECT_EQ(t[port].value, 2813u);
  EXPECT_FALSE(t[port].little);
  EXPECT_EQ(t[port].depth, 3);
  EXPECT_EQ(ior::view::explain_meaning(t, find(t, "profiles[0].components[1].component_data.mechanisms[0]"
                                                  ".transport_mech.data.target_requires")),
            "target_requires 66: Integrity, EstablishTrustInClient");
  guint32 kept = find(t, "profiles[0].components[2].component_data.mechanisms[0].transport_mech.data");
  ASSERT_NE(kept, ior::wire::kNoNode);
  EXPECT_EQ(t[kept].field, ior::wire::Field::kCsiTransportData);  // the cut one, kept as octets

  GBytes *b = g_bytes_new(octets.data(), octets.size());
  DecodedRef ref;
  ASSERT_TRUE(ior_decode_octets(b, &ref, nullptr));
  g_bytes_unref(b);
  std::vector<std::string> seen;
  for (const SecureEndpoint &e : secure_endpoints(ref))
    seen.push_back(std::string(e.source == SecureEndpoint::Source::kCsiTls ? "tls " : "ssl ") + e.host + ":" +
                   std::to_string(e.port) + " " + std::to_string(e.target_supports) + "/" +
                   std::to_string(e.target_requires) + " profile " + std::to_string(e.profile) + " " +
                   ref.tree.path(e.node));
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "ssl h.example:2810 6/2 profile 0 profiles[0].components[0].component_data.port",
                      "tls tls.example:2812 102/66 profile 0 "
                      "profiles[0].components[1].component_data.mechanisms[0].transport_mech.data.addresses[0].port",
                      "tls tls2.example:2813 102/66 profile 0 "
                      "profiles[0].components[1].component_data.mechanisms[0].transport_mech.data.addresses[1].port",
                  }));
}

// explain's meanings name what the registries name, and only that.
TEST(Walk, ExplainNamesWhatTheRegistriesName) {
  Cdr registered(true, true), unregistered(true, true), policies(true, true), tls(true, true);
  registered.ulong(0x41545400);
  unregistered.ulong(0x41545410);
  policies.ulong(2).ulong(37).sequence({1, 0, 0, 0}).ulong(999).sequence({});
  Cdr body(true, true);
  body.octet(1).octet(2).string("h").ushort(1).sequence({'k'}).ulong(4);
  body.ulong(0).encaps(registered).ulong(0).encaps(unregistered).ulong(2).encaps(policies).ulong(77).sequence({});
  Bytes octets = ior_of(true, "IDL:A:1.0", {{3, Cdr(true, true).octet(0)}, {0, body}});
  Tree t = ior::wire::walk(octets.data(), octets.size());
  ASSERT_TRUE(t.ok()) << t.stop_message();
  const struct {
    const char *path, *meaning;
  } cases[] = {
      {"profiles[0].tag", "profile tag 3 TAG_UIPMC"},
      {"profiles[1].components[0].component_data.orb_type", "ORB type 0x41545400 omniORB"},
      {"profiles[1].components[1].component_data.orb_type", "ORB type 0x41545410"},
      {"profiles[1].components[2].tag", "component tag 2 TAG_POLICIES"},
      {"profiles[1].components[2].component_data.policies[0].policy_type", "policy_type 37 BIDIRECTIONAL_POLICY_TYPE"},
      {"profiles[1].components[2].component_data.policies[0].value.bidirectional", "bidirectional 0 NORMAL"},
      {"profiles[1].components[2].component_data.policies[1].policy_type", "policy_type 999"},
      {"profiles[1].components[3].tag", "component tag 77 (0x0000004d) unknown"},
  };
  for (const auto &c : cases) {
    guint32 n = find(t, c.path);
    ASSERT_NE(n, ior::wire::kNoNode) << c.path;
    EXPECT_EQ(ior::view::explain_meaning(t, n), c.meaning) << c.path;
  }
}

}  // namespace
