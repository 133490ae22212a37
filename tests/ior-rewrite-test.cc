// `ior rewrite` on octets: every address moved, everything else kept octet
// for octet, in the byte order the reference came in; and the two ways the
// decode views of two references are compared (the diff of --dry-run, the
// first difference that `ior compare` names).
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../fuzz/ior-check.h"
#include "../fuzz/rewrite-check.h"
#include "common/errors.h"
#include "platform/objref.h"
#include "ref/decoded.h"
#include "ref/rewrite.h"
#include "support/cdr-writer.h"
#include "support/octets.h"
#include "view/explain-text.h"
#include "view/ref-view.h"
#include "view/view-diff.h"
#include "wire/walk.h"

using iop_fuzz::Bytes;
using iop_fuzz::Cdr;

namespace {

Bytes example_octets(const std::string &name) {
  return reference_file_octets(std::string(IOP_SOURCE_DIR) + "/examples/" + name);
}

Bytes rewrite(const Bytes &in, const std::string &host, int port = -1, int ssl_port = -1) {
  RewriteOptions o;
  o.host = host;
  o.port = port;
  o.ssl_port = ssl_port;
  GError *error = nullptr;
  GBytes *b = ior_rewrite_octets(in.data(), in.size(), o, &error);
  EXPECT_NE(b, nullptr) << (error ? error->message : "");
  g_clear_error(&error);
  if (!b) return {};
  gsize n;
  auto *p = static_cast<const guint8 *>(g_bytes_get_data(b, &n));
  Bytes out(p, p + n);
  g_bytes_unref(b);
  return out;
}

TEST(Rewrite, ToTheSameHostAndPortGivesTheSameOctets) {
  const struct {
    const char *file, *host;
    int port;
  } cases[] = {{"omniorb-echo.ior", "orb.example", 2809},
               {"omniorb-echo-big-endian.ior", "orb.example", 2809},
               {"omniorb-ipv6-binary-key.ior", "::1", 2809},
               {"module-echo.ior", "orb.example", 2809}};
  for (const auto &c : cases) {
    Bytes in = example_octets(c.file);
    EXPECT_EQ(rewrite(in, c.host, c.port), in) << c.file;
    EXPECT_EQ(rewrite(in, c.host), in) << c.file;
  }
}

// An omniORB-style IIOP 1.2 profile with ORB type, code sets with
// conversion code sets, two alternate addresses, a standard 8-octet SSL
// component and an unknown one of odd length; an SSL-only profile (port 0)
// in this ORB's 14-octet SSL layout; an unknown profile.
Bytes rich_reference(bool le) {
  auto encaps = [le](auto fill) {
    Cdr c(le, true);
    fill(c);
    return c;
  };
  Cdr p0(le, true);
  p0.octet(1).octet(2).string("orb.example").ushort(2809).sequence({'e', 'c', 'h', 'o'}).ulong(6);
  p0.ulong(0).encaps(encaps([](Cdr &c) { c.ulong(0x41545400); }));
  p0.ulong(1).encaps(encaps([](Cdr &c) { c.ulong(0x00010001).ulong(1).ulong(0x05010001).ulong(0x00010109).ulong(0); }));
  p0.ulong(3).encaps(encaps([](Cdr &c) { c.string("orb.example").ushort(2810); }));
  p0.ulong(3).encaps(encaps([](Cdr &c) { c.string("10.1.2.3").ushort(2812); }));
  p0.ulong(20).encaps(encaps([](Cdr &c) { c.ushort(6).ushort(6).ushort(2811); }));
  p0.ulong(99).sequence({1, 2, 3});
  Cdr p1(le, true);
  p1.octet(1).octet(1).string("orb.example").ushort(0).sequence({'e', 'c', 'h', 'o'}).ulong(1);
  p1.ulong(20).encaps(encaps([le](Cdr &c) { c.ulong(6).ulong(6).octet(le ? 0x0b : 0x0a).octet(le ? 0x0a : 0x0b); }));
  Cdr ior(le, true);
  ior.string("IDL:Echo:1.0").ulong(3).ulong(0).encaps(p0).ulong(0).encaps(p1).ulong(77).sequence({0, 9, 9, 9, 9});
  return ior.bytes();
}

// Octets of each item by path, for the items that a rewrite may not touch.
std::map<std::string, Bytes> untouched(const Bytes &octets) {
  ior::wire::Tree t = ior::wire::walk(octets.data(), octets.size());
  EXPECT_TRUE(t.ok()) << t.stop_message();
  std::map<std::string, Bytes> out;
  for (guint32 i : ior::view::explain_lines(t)) {
    std::string p = t.path(i);
    auto ends = [&](const char *s) { return g_str_has_suffix(p.c_str(), s); };
    if (t[i].role == ior::wire::Role::kPadding || ends(".host") || ends(".host.length") || ends(".port") ||
        ends("profile_data.length") || ends("component_data.length"))
      continue;
    auto [offset, length] = ior::view::explain_span(t, i);
    out[p + "#" + std::to_string(int(t[i].role))] = Bytes(octets.begin() + offset, octets.begin() + offset + length);
  }
  return out;
}

std::map<std::string, std::string> values(const Bytes &octets, const char *suffix) {
  ior::wire::Tree t = ior::wire::walk(octets.data(), octets.size());
  std::map<std::string, std::string> out;
  for (guint32 i : ior::view::explain_lines(t))
    if (t[i].role == ior::wire::Role::kValue && g_str_has_suffix(t.path(i).c_str(), suffix))
      out[t.path(i)] = ior::view::explain_meaning(t, i);
  return out;
}

TEST(Rewrite, ChangesEveryHostAndKeepsEveryOtherItem) {
  for (bool le : {true, false}) {
    SCOPED_TRACE(le ? "little-endian" : "big-endian");
    Bytes in = rich_reference(le);
    Bytes out = rewrite(in, "a-much-longer-host.example");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(untouched(out), untouched(in));
    for (const auto &[path, meaning] : values(out, ".host"))
      EXPECT_EQ(meaning, "\"a-much-longer-host.example\"") << path;
    EXPECT_EQ(values(out, ".host").size(), 4u);
    EXPECT_EQ(values(out, ".port"), values(in, ".port"));  // no --port: every port as it was
    EXPECT_EQ(out[0], in[0]);
  }
}

TEST(Rewrite, MovesPortsDropsRepeatedAlternatesAndKeepsAnSslOnlyPortAtZero) {
  for (bool le : {true, false}) {
    SCOPED_TRACE(le ? "little-endian" : "big-endian");
    Bytes out = rewrite(rich_reference(le), "192.0.2.7", 3000, 3001);
    ASSERT_FALSE(out.empty());
    std::map<std::string, std::string> ports = values(out, ".port");
    EXPECT_EQ(ports["profiles[0].port"], "port 3000");
    EXPECT_EQ(ports["profiles[1].port"], "port 0");
    // Both alternates became 192.0.2.7:3000, the profile's own address.
    std::map<std::string, std::string> expected = {
        {"profiles[0].port", "port 3000"},
        {"profiles[0].components[2].component_data.port", "port 3001"},
        {"profiles[1].port", "port 0"},
        {"profiles[1].components[0].component_data.port", "port 3001 (no padding before it)"}};
    EXPECT_EQ(ports, expected);
    EXPECT_EQ(values(out, ".components.length")["profiles[0].components.length"], "components: 4");
    GBytes *b = g_bytes_new(out.data(), out.size());
    DecodedRef ref;
    EXPECT_TRUE(ior_decode_octets(b, &ref, nullptr));
    g_bytes_unref(b);
  }
}

// A CSIv2 client connects to the TLS addresses of its mechanism: they move
// with the profile, their ports by --ssl-port; a SECIOP transport's
// addresses are not TLS listeners and stay. Every other octet is kept.
TEST(Rewrite, MovesTheTlsAddressesOfACsiv2Component) {
  for (bool le : {true, false}) {
    SCOPED_TRACE(le ? "little-endian" : "big-endian");
    Cdr tls(le, true);
    tls.ushort(0x66).ushort(0x46).ulong(2).string("old.example").ushort(2812).string("::1").ushort(2813);
    Cdr seciop(le, true);
    seciop.ushort(0x66).ushort(0x46).sequence({6, 1}).sequence({'n'}).ulong(1).string("s.example").ushort(2814);
    Cdr csi(le, true);
    csi.octet(0).ulong(2);
    for (auto [tag, transport] : {std::pair{36u, &tls}, std::pair{35u, &seciop}}) {
      csi.ushort(0x46).ulong(tag).encaps(*transport);
      csi.ushort(0).ushort(0).sequence({}).sequence({}).ushort(0).ushort(0).ulong(0).ulong(0).ulong(0);
    }
    Cdr p(le, true);
    p.octet(1).octet(2).string("old.example").ushort(2809).sequence({'k'}).ulong(1).ulong(33).encaps(csi);
    Cdr ior(le, true);
    ior.string("IDL:A:1.0").ulong(1).ulong(0).encaps(p);
    Bytes in = ior.bytes();

    Bytes out = rewrite(in, "a-longer-host.example", 3000, 3001);
    ASSERT_FALSE(out.empty());
    std::map<std::string, std::string> want = {
        {"profiles[0].components[0].component_data.mechanisms[0].transport_mech.data.addresses[0].host_name",
         "\"a-longer-host.example\""},
        {"profiles[0].components[0].component_data.mechanisms[0].transport_mech.data.addresses[1].host_name",
         "\"a-longer-host.example\""},
        {"profiles[0].components[0].component_data.mechanisms[1].transport_mech.data.addresses[0].host_name",
         "\"s.example\""}};
    EXPECT_EQ(values(out, ".host_name"), want);
    auto address_ports = [](const Bytes &octets) {
      std::map<std::string, std::string> out;
      for (const auto &[path, meaning] : values(octets, ".port"))
        if (path.find(".addresses[") != std::string::npos) out[path] = meaning;
      return out;
    };
    std::map<std::string, std::string> ports = address_ports(out);
    EXPECT_EQ(ports.size(), 3u);
    for (const auto &[path, meaning] : ports)
      EXPECT_EQ(meaning, path.find("mechanisms[1]") == std::string::npos ? "port 3001" : "port 2814") << path;
    // Without --ssl-port the TLS ports stay; the hosts still move.
    EXPECT_EQ(address_ports(rewrite(in, "h")), address_ports(in));
    EXPECT_EQ(iop_fuzz::check_rewrite_input(in.data(), in.size()), "");
  }
}

// --dry-run's diff heads the elements as the decode view does: "address
// 0", not the array's name less its 's'.
TEST(Rewrite, DryRunNamesTheElementsAsTheDecodeViewDoes) {
  Cdr tls(true, true);
  tls.ushort(0x66).ushort(0x46).ulong(1).string("old.example").ushort(2812);
  Cdr csi(true, true);
  csi.octet(0).ulong(1).ushort(0x46).ulong(36).encaps(tls);
  csi.ushort(0).ushort(0).sequence({}).sequence({}).ushort(0).ushort(0).ulong(0).ulong(0).ulong(0);
  Cdr p(true, true);
  p.octet(1).octet(2).string("old.example").ushort(2809).sequence({'k'}).ulong(1).ulong(33).encaps(csi);
  Cdr ior(true, true);
  ior.string("IDL:A:1.0").ulong(1).ulong(0).encaps(p);
  auto view = [](const Bytes &octets) {
    GBytes *b = g_bytes_new(octets.data(), octets.size());
    DecodedRef ref;
    EXPECT_TRUE(ior_decode_octets(b, &ref, nullptr));
    g_bytes_unref(b);
    return ref_view(ref);
  };
  GString *out = g_string_new(nullptr);
  view_diff_render(out, "in", view(ior.bytes()), "out", view(rewrite(ior.bytes(), "h", -1, 3001)));
  std::string diff(out->str, out->len);
  g_string_free(out, TRUE);
  EXPECT_NE(diff.find("\n          address 0:\n-           host_name: \"old.example\"\n"), std::string::npos) << diff;
  EXPECT_EQ(diff.find("addresse "), std::string::npos) << diff;
}

// The notes of a rewrite, each "PATH: TEXT" at the input's path.
std::vector<std::string> rewrite_notes(const Bytes &in, const std::string &host, int port = -1) {
  RewriteOptions o;
  o.host = host;
  o.port = port;
  ior::wire::Tree t = ior::wire::walk(in.data(), in.size());
  std::vector<RewriteNote> notes;
  GError *error = nullptr;
  GBytes *b = ior_rewrite_tree(t, o, &error, &notes);
  EXPECT_NE(b, nullptr) << (error ? error->message : "");
  g_clear_error(&error);
  if (b) g_bytes_unref(b);
  std::vector<std::string> out;
  for (const RewriteNote &n : notes) out.push_back(t.path(n.node) + ": " + n.text);
  return out;
}

TEST(Rewrite, SaysWhichAlternatesItDrops) {
  EXPECT_EQ(rewrite_notes(rich_reference(false), "192.0.2.7", 3000),
            std::vector<std::string>{"profiles[0]: its alternate addresses orb.example:2810, 10.1.2.3:2812 would each "
                                     "repeat its new address 192.0.2.7:3000: dropped"});
  EXPECT_EQ(rewrite_notes(rich_reference(true), "192.0.2.7"), std::vector<std::string>{});
  // Five alternates of one profile, one of them an IPv6 address: three are
  // named and the others counted.
  Cdr p = iop_fuzz::iiop_body(true, 2, "h", 1, {'k'});
  p.ulong(5);
  for (const char *host : {"a", "b", "::1", "c", "d"}) {
    Cdr alt(true, true);
    alt.string(host).ushort(2);
    p.ulong(3).encaps(alt);
  }
  Bytes in = iop_fuzz::ior_encaps(true, "IDL:A:1.0", {{0, p}}).bytes();
  EXPECT_EQ(rewrite_notes(in, "::2", 9),
            std::vector<std::string>{"profiles[0]: its alternate addresses a:2, b:2, [::1]:2 and 2 more would each "
                                     "repeat its new address [::2]:9: dropped"});
}

// A generic profile named for an address family takes the family of a new
// host that is an address, so that it names the address asked for over the
// family it is in; any other keeps its name.
TEST(Rewrite, GivesAGenericProfileTheFamilyOfItsNewHost) {
  const struct {
    const char *protocol, *host, *want;
    bool noted;
  } cases[] = {
      {"IPv6", "192.0.2.7", "IPv4", true},   {"IPv4", "2001:db8::1", "IPv6", true},
      {"IPv6", "::1", "IPv6", false},        {"IPv6", "name.example", "IPv6", false},
      {"UNIX", "192.0.2.7", "UNIX", false},  {"IPv6x", "192.0.2.7", "IPv6x", false},
  };
  for (bool le : {true, false})
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.protocol) + " to " + c.host + (le ? ", little-endian" : ", big-endian"));
      Cdr body(le, true);
      body.octet(1).octet(2).string(c.protocol).string("h").string("2811").ulong(0);
      Cdr ior(le, true);
      ior.string("IDL:A:1.0").ulong(1).ulong(IOP_TAG_GENERIC_IOP).encaps(body);
      Bytes out = rewrite(ior.bytes(), c.host);
      EXPECT_EQ(values(out, ".protocol_name")["profiles[0].protocol_name"], std::string("\"") + c.want + "\"");
      std::vector<std::string> want;
      if (c.noted)
        want.push_back(std::string("profiles[0].protocol_name: \"") + c.protocol + "\" becomes \"" + c.want +
                       "\", the family of the new host " + c.host);
      EXPECT_EQ(rewrite_notes(ior.bytes(), c.host), want);
    }
}

TEST(Rewrite, KeepsAnAlternateThatRepeatedItsProfileBefore) {
  Cdr alt(true, true);
  alt.string("h").ushort(1);
  Cdr p(true, true);
  p.octet(1).octet(2).string("h").ushort(1).sequence({'k'}).ulong(1).ulong(3).encaps(alt);
  Cdr ior(true, true);
  ior.string("IDL:A:1.0").ulong(1).ulong(0).encaps(p);
  EXPECT_EQ(rewrite(ior.bytes(), "h", 1), ior.bytes());
  EXPECT_EQ(values(rewrite(ior.bytes(), "g", 1), ".components.length")["profiles[0].components.length"],
            "components: 1");
}

// The octets of the node at a path: its tag, length and contents for a
// component.
Bytes node_octets(const Bytes &octets, const std::string &path) {
  ior::wire::Tree t = ior::wire::walk(octets.data(), octets.size());
  for (guint32 i = 0; i < t.nodes.size(); i++)
    if (t.path(i) == path && t[i].role == ior::wire::Role::kValue)
      return Bytes(octets.begin() + t[i].offset, octets.begin() + t[i].offset + t[i].length);
  ADD_FAILURE() << "no " << path;
  return {};
}

// A profile with one alternate of these octets (component_data) and an SSL
// component behind it.
Bytes with_alternate(const Bytes &alternate) {
  Cdr ssl(true, true);
  ssl.ushort(6).ushort(6).ushort(2811);
  Cdr p = iop_fuzz::iiop_body(true, 2, "orb.example", 2809, {'k'});
  p.ulong(2).ulong(3).sequence(alternate).ulong(20).encaps(ssl);
  return iop_fuzz::ior_encaps(true, "IDL:A:1.0", {{0, p}}).bytes();
}

// An alternate that does not decode is one the readers keep as octets and
// check and decode accept: it stays as received, and the rest is rewritten.
// A rewrite that read the octets by hand refused the empty one ("the
// reference does not read").
TEST(Rewrite, KeepsAnAlternateThatDoesNotDecodeAsReceived) {
  Cdr decodes(true, true);
  decodes.string("10.1.2.3").ushort(2812);
  Cdr no_port(true, true);
  no_port.string("10.1.2.3");
  const struct {
    const char *name;
    Bytes alternate;
    bool kept;
  } cases[] = {
      {"empty encapsulation", {}, true},
      {"byte-order octet only", {1}, true},
      {"string past its end", {1, 0, 0, 0, 9, 0, 0, 0, 'a'}, true},
      {"no port", no_port.bytes(), true},
      {"decodes", decodes.bytes(), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes in = with_alternate(c.alternate);
    Bytes out = rewrite(in, "192.0.2.7", -1, 3001);
    ASSERT_FALSE(out.empty());
    const char *alternate = "profiles[0].components[0]";
    EXPECT_EQ(node_octets(out, alternate) == node_octets(in, alternate), c.kept);
    EXPECT_EQ(values(out, ".port")["profiles[0].components[1].component_data.port"], "port 3001");
    EXPECT_EQ(values(out, ".host")["profiles[0].host"], "\"192.0.2.7\"");
    EXPECT_EQ(rewrite(in, ""), in);
  }
}

// Padding is the input's where the output needs as many octets at that
// point, and zeros where it needs another number. Here the input's padding
// octets are 0xee, in a generic profile whose host grows by two octets: the
// service's length then needs three octets of padding where the input had
// one; the host's length and the count still need as many as before.
TEST(Rewrite, KeepsThePaddingWhereItFallsTheSame) {
  auto body = [](const std::string &host) {
    Cdr b(true, true);
    b.octet(1).octet(2).string("IPv4").string(host).string("2809").ulong(0);
    return b.bytes();
  };
  auto reference = [](const Bytes &body) {
    Cdr ior(true, true);
    ior.string("IDL:A:1.0").ulong(1).ulong(IOP_TAG_GENERIC_IOP).sequence(body);
    return ior.bytes();
  };
  auto fill = [](Bytes b, std::initializer_list<std::pair<gsize, gsize>> runs) {
    for (auto [from, to] : runs)
      for (gsize k = from; k < to; k++) b[k] = 0xee;
    return b;
  };
  // "ab": padding at 13..16 (host length), 23 (service length), 33..36 (count).
  Bytes in = reference(fill(body("ab"), {{13, 16}, {23, 24}, {33, 36}}));
  // "abcd": padding at 13..16, 25..28 (three where there was one), 37..40.
  Bytes expected = reference(fill(body("abcd"), {{13, 16}, {37, 40}}));
  EXPECT_EQ(rewrite(in, "abcd"), expected);
  EXPECT_EQ(rewrite(in, "ab"), in);
}

TEST(Rewrite, RefusesATreeThatDoesNotRead) {
  Bytes in = rich_reference(true);
  const struct {
    const char *name;
    gsize size;
    ior::wire::Detail detail;
    int code;
  } cases[] = {
      {"cut short", in.size() - 3, ior::wire::Detail::kFull, IOR_REF_ERROR_MALFORMED},
      {"summary", in.size(), ior::wire::Detail::kSummary, IOR_REF_ERROR_UNSUPPORTED},
  };
  for (const auto &c : cases) {
    ior::wire::Tree t = ior::wire::walk(in.data(), c.size, c.detail);
    GError *error = nullptr;
    EXPECT_EQ(ior_rewrite_tree(t, RewriteOptions{}, &error), nullptr) << c.name;
    EXPECT_TRUE(g_error_matches(error, IOR_REF_ERROR, c.code)) << c.name;
    g_clear_error(&error);
  }
}

ViewNode tagged(const char *key, gint64 tag, const char *name) {
  ViewNode n;
  n.key = key;
  n.add_int("tag", tag);
  n.add_string("tag_name", name);
  return n;
}

// A decode view of a profile: its host and port, many lines that stay,
// and components: an alternate, then an SSL component.
ViewNode profile_view(const char *host, bool alternate, int ssl_port) {
  ViewNode root;
  root.add_string("type_id", "IDL:A:1.0", true);
  ViewNode &profiles = root.add_array("profiles");
  ViewNode &p = profiles.add(tagged("", 0, "TAG_INTERNET_IOP"));
  p.add_string("host", host, true);
  p.add_int("port", 2809);
  ViewNode &key = p.add_object("object_key");
  for (const char *k : {"a", "b", "c", "d", "e"}) key.add_string(k, "same");
  ViewNode &components = p.add_array("components");
  if (alternate) components.add(tagged("", 3, "TAG_ALTERNATE_IIOP_ADDRESS")).add_string("host", host, true);
  components.add(tagged("", 20, "TAG_SSL_SEC_TRANS")).add_int("port", ssl_port);
  root.add_array("empty");
  return root;
}

TEST(ViewDiff, ShowsChangedLinesWithTwoLinesOfContext) {
  GString *out = g_string_new(nullptr);
  view_diff_render(out, "in", profile_view("a", true, 1), "out", profile_view("b", false, 2));
  EXPECT_STREQ(out->str,
               "--- in\n"
               "+++ out\n"
               "  type_id: \"IDL:A:1.0\"\n"
               "  profile 0: tag 0 TAG_INTERNET_IOP\n"
               "-   host: \"a\"\n"
               "+   host: \"b\"\n"
               "    port: 2809\n"
               "    object_key:\n"
               "...\n"
               "      d: same\n"
               "      e: same\n"
               "-   component 0: tag 3 TAG_ALTERNATE_IIOP_ADDRESS\n"
               "-     host: \"a\"\n"
               "-   component 1: tag 20 TAG_SSL_SEC_TRANS\n"
               "-     port: 1\n"
               "+   component 0: tag 20 TAG_SSL_SEC_TRANS\n"
               "+     port: 2\n"
               "  empty: none\n");
  g_string_truncate(out, 0);
  view_diff_render(out, "in", profile_view("a", true, 1), "out", profile_view("a", true, 1));
  EXPECT_STREQ(out->str, "--- in\n+++ out\n");
  g_string_free(out, TRUE);
}

TEST(ViewDiff, NamesTheFirstDifferingPathAndItsTwoValues) {
  const ViewSkip none = [](const ViewNode &, const ViewNode &) { return false; };
  const ViewSkip hosts = [](const ViewNode &, const ViewNode &m) { return m.key == "host"; };
  ViewNode extra = profile_view("a", true, 1);
  extra.items[1].items[0].add_bool("extra", true);
  ViewNode other_tag = profile_view("a", true, 1);
  other_tag.items[1].items[0].items[0].num = 1;
  ViewNode as_object = profile_view("a", true, 1);
  as_object.items[0].kind = ViewNode::kObject;
  const struct {
    const char *name;
    ViewNode a, b;
    const ViewSkip &skip;
    const char *want;  // "path: a | b", or "" for no difference
  } cases[] = {
      {"same", profile_view("a", true, 1), profile_view("a", true, 1), none, ""},
      {"scalar", profile_view("a", true, 1), profile_view("b", true, 1), none, "profiles[0].host: \"a\" | \"b\""},
      {"skipped", profile_view("a", true, 1), profile_view("b", true, 1), hosts, ""},
      {"count", profile_view("a", true, 1), profile_view("a", false, 1), none,
       "profiles[0].components: 2 components | 1 component"},
      {"in_element", profile_view("a", true, 1), profile_view("a", true, 2), none,
       "profiles[0].components[1].port: 1 | 2"},
      {"member_only_in_b", profile_view("a", true, 1), extra, none, "profiles[0].extra: (none) | yes"},
      {"member_only_in_a", extra, profile_view("a", true, 1), none, "profiles[0].extra: yes | (none)"},
      {"tag", profile_view("a", true, 1), other_tag, none,
       "profiles[0]: tag 0 TAG_INTERNET_IOP | tag 1 TAG_INTERNET_IOP"},
      {"kind", profile_view("a", true, 1), as_object, none, "type_id: \"IDL:A:1.0\" | {...}"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ViewDifference d;
    bool differ = view_first_difference(c.a, c.b, "", c.skip, &d);
    EXPECT_EQ(differ ? d.path + ": " + d.before + " | " + d.after : "", c.want);
  }
}

// Every input of fuzz/corpus/rewrite/ through the rewrite harness's checks.
class RewriteCorpus : public testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() { iop_fuzz::install_log_handler(); }
};

std::vector<std::string> rewrite_corpus() {
  std::vector<std::string> names;
  std::string dir = std::string(IOP_SOURCE_DIR) + "/fuzz/corpus/rewrite";
  GDir *d = g_dir_open(dir.c_str(), 0, nullptr);
  EXPECT_NE(d, nullptr) << dir;
  if (!d) return names;
  while (const char *name = g_dir_read_name(d)) names.emplace_back(name);
  g_dir_close(d);
  std::sort(names.begin(), names.end());
  return names;
}

TEST_P(RewriteCorpus, PassesTheHarnessChecks) {
  std::string path = std::string(IOP_SOURCE_DIR) + "/fuzz/corpus/rewrite/" + GetParam();
  gchar *data = nullptr;
  gsize size = 0;
  ASSERT_TRUE(g_file_get_contents(path.c_str(), &data, &size, nullptr)) << path;
  EXPECT_EQ(iop_fuzz::check_rewrite_input(reinterpret_cast<const guint8 *>(data), size), "");
  g_free(data);
}

INSTANTIATE_TEST_SUITE_P(Fuzz, RewriteCorpus, testing::ValuesIn(rewrite_corpus()), [](const auto &i) {
  std::string s = i.param;
  for (char &c : s)
    if (!g_ascii_isalnum(c)) c = '_';
  return s;
});

}  // namespace
