// `ior decode`'s view of a reference, as text and as JSON: registry names
// for ORB types, tags, policy types and association options, tags no
// table names, CSIv2 mechanisms and their TLS addresses, JSON that holds
// the values off the wire (parsed back with a strict parser), and the
// terse view of --brief.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "../fuzz/json-check.h"
#include "common/text-escape.h"
#include "ref/decoded.h"
#include "support/cdr-writer.h"
#include "support/octets.h"
#include "view/brief-sink.h"
#include "view/json-sink.h"
#include "view/ref-view.h"
#include "view/text-sink.h"
#include "wire/names.h"

using iop_fuzz::Bytes;
using iop_fuzz::Cdr;

namespace {

// An IIOP 1.2 profile to host with the key and the components given as
// (tag, data) pairs, in a reference of the type id.
Bytes reference(const std::string &type_id, const std::string &host, const Bytes &key,
                const std::vector<std::pair<guint32, Cdr>> &components) {
  Cdr body = iop_fuzz::iiop_body(true, 2, host, 2809, key);
  body.ulong(guint32(components.size()));
  for (const auto &[tag, data] : components) body.ulong(tag).encaps(data);
  return iop_fuzz::ior_encaps(true, type_id, {{0, body}}).bytes();
}

struct Views {
  std::string text, json, brief;
};

// What decode shows by default: the text without the ORB's reading, the
// JSON with it.
constexpr ior::view::Readings kText = ior::view::Readings::kNone, kJson = ior::view::Readings::kInPlace;

Views views_of(const Bytes &octets) {
  GBytes *b = g_bytes_new(octets.data(), octets.size());
  DecodedRef ref;
  GError *error = nullptr;
  Views v;
  EXPECT_TRUE(ior_decode_octets(b, &ref, &error)) << (error ? error->message : "");
  g_clear_error(&error);
  g_bytes_unref(b);
  if (!ref.obj) return v;
  ior::OutBuffer text, json, brief;
  ior::view::TextSink text_sink(&text);
  ior::view::emit_ref(ref, text_sink, kText);
  ior::view::JsonSink json_sink(&json);
  json_sink.begin();
  ior::view::emit_ref(ref, json_sink, kJson);
  json_sink.end();
  ior::view::BriefSink brief_sink(&brief);
  ior::view::emit_ref(ref, brief_sink, ior::view::Readings::kNone);
  v.text = text.view();
  v.json = json.view();
  v.brief = brief.view();
  return v;
}

rapidjson::Document parsed(const std::string &json) {
  rapidjson::Document d;
  d.Parse<rapidjson::kParseValidateEncodingFlag>(json.c_str(), json.size());
  EXPECT_FALSE(d.HasParseError()) << json;
  return d;
}

Cdr ulong_data(guint32 v) {
  Cdr c(true, true);
  c.ulong(v);
  return c;
}

TEST(View, NamesOrbTypesByTheVendorRegistry) {
  const struct {
    guint32 id;
    const char *text;  // the text line
    const char *product, *vendor;  // JSON; NULL for null
  } cases[] = {
      {0x41545400, "orb_type: 0x41545400 (omniORB, AT&T Laboratories Cambridge)", "omniORB", "AT&T Laboratories Cambridge"},
      {0x4154540f, "orb_type: 0x4154540f (omniORB, AT&T Laboratories Cambridge)", "omniORB", "AT&T Laboratories Cambridge"},
      {0x48500003, "orb_type: 0x48500003 (Hewlett Packard)", nullptr, "Hewlett Packard"},
      {0x41545410, "orb_type: 0x41545410 (unregistered)", nullptr, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    Views v = views_of(reference("IDL:A:1.0", "h.example", {'k'}, {{0, ulong_data(c.id)}}));
    EXPECT_NE(v.text.find(c.text), std::string::npos) << v.text;
    rapidjson::Document d = parsed(v.json);
    const rapidjson::Value &comp = d["profiles"][0]["components"][0];
    if (c.product)
      EXPECT_STREQ(comp["orb_product"].GetString(), c.product);
    else
      EXPECT_TRUE(comp["orb_product"].IsNull());
    if (c.vendor)
      EXPECT_STREQ(comp["orb_vendor"].GetString(), c.vendor);
    else
      EXPECT_TRUE(comp["orb_vendor"].IsNull());
  }
}

TEST(View, NamesEveryTagOfTheOmgRegistryAndOnlyThose) {
  const struct {
    guint32 tag;
    const char *component, *profile;  // NULL: no name
  } cases[] = {
      {2, "TAG_POLICIES", "TAG_SCCP_IOP"},
      {3, "TAG_ALTERNATE_IIOP_ADDRESS", "TAG_UIPMC"},
      {4, nullptr, "TAG_MOBILE_TERMINAL_IOP"},
      {5, "TAG_COMPLETE_OBJECT_KEY", nullptr},
      {31, "TAG_OTS_POLICY", nullptr},
      {32, "TAG_INV_POLICY", nullptr},
      {37, "TAG_ACTIVITY_POLICY", nullptr},
      {38, "TAG_RMI_CUSTOM_MAX_STREAM_FORMAT", nullptr},
      {44, "TAG_HOME_LOCATION_INFO", nullptr},
      {45, nullptr, nullptr},
      {123, "TAG_INET_SEC_TRANS", nullptr},
      {0x41545403, "TAG_OMNIORB_PERSISTENT_ID", nullptr},
      {0x4b4c5800, "IOP_TAG_GENERIC_SSL_SEC_TRANS", "IOP_TAG_GENERIC_IOP"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_STREQ(value_name(ior::wire::Names::kComponentTags, c.tag), c.component);
    EXPECT_STREQ(value_name(ior::wire::Names::kProfileTags, c.tag), c.profile);
  }
  EXPECT_STREQ(service_context_name(15), "SecurityAttributeService");
  EXPECT_EQ(service_context_name(22), nullptr);
  EXPECT_STREQ(value_name(ior::wire::Names::kPolicyTypes, 67), "COMPRESSION_MIN_RATIO_POLICY_ID");
  EXPECT_EQ(value_name(ior::wire::Names::kPolicyTypes, 0), nullptr);
}

// Association options: each bit by its name, lowest first; bits no table
// names in hex; none set is "none". In text, in JSON (the number kept, the
// names beside it) and for both SSL layouts.
TEST(View, NamesAssociationOptionsBitByBit) {
  const struct {
    guint32 bits;
    const char *text;
    std::vector<std::string> names;
  } cases[] = {
      {0, "none (0)", {}},
      {1, "NoProtection (1)", {"NoProtection"}},
      {102, "Integrity, Confidentiality, EstablishTrustInTarget, EstablishTrustInClient (102)",
       {"Integrity", "Confidentiality", "EstablishTrustInTarget", "EstablishTrustInClient"}},
      {2048 | 4096 | 0x8000, "DelegationByClient, 0x1000, 0x8000 (38912)", {"DelegationByClient", "0x1000", "0x8000"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    Cdr standard(true, true), wide(true, true);
    standard.ushort(guint16(c.bits)).ushort(guint16(c.bits)).ushort(2810);
    wide.ulong(c.bits).ulong(c.bits).octet(0xfa).octet(0x0a);
    for (const Cdr &ssl : {standard, wide}) {
      Views v = views_of(reference("IDL:A:1.0", "h.example", {'k'}, {{20, ssl}}));
      EXPECT_NE(v.text.find(std::string("    target_supports: ") + c.text + "\n    target_requires: " + c.text +
                            "\n    port: 2810\n"),
                std::string::npos)
          << v.text;
      rapidjson::Document d = parsed(v.json);
      const rapidjson::Value &comp = d["profiles"][0]["components"][0];
      EXPECT_EQ(comp["target_requires"].GetInt64(), gint64(c.bits));
      std::vector<std::string> names;
      for (const auto &n : comp["target_requires_names"].GetArray()) names.emplace_back(n.GetString());
      EXPECT_EQ(names, c.names);
    }
  }
}

// A TAG_CSI_SEC_MECH_LIST of one mechanism whose transport is the tag and
// octets given.
Cdr csi_mech_list(guint32 transport_tag, const Bytes &transport) {
  Cdr c(true, true);
  c.octet(0).ulong(1);
  c.ushort(0x46).ulong(transport_tag).sequence(transport);
  c.ushort(0).ushort(0).sequence({}).sequence({});               // as_context
  c.ushort(0x400).ushort(0).ulong(1).ulong(324817).sequence({'a'});  // sas_context, one authority
  c.ulong(0).ulong(7);
  return c;
}

TEST(View, DecodesCsiv2TlsAddressesAndKeepsABrokenTransportAsHex) {
  Cdr tls(true, true);
  tls.ushort(0x66).ushort(0x46).ulong(2).string("secure.example").ushort(2812).string("::1").ushort(2813);
  Views v = views_of(reference("IDL:A:1.0", "h.example", {'k'}, {{33, csi_mech_list(36, tls.bytes())}}));
  EXPECT_NE(v.text.find("    mechanism 0:\n"
                        "      target_requires: Integrity, Confidentiality, EstablishTrustInClient (70)\n"
                        "      transport_mech:\n"
                        "        tag: 36\n"
                        "        tag_name: TAG_TLS_SEC_TRANS\n"
                        "        target_supports: Integrity, Confidentiality, EstablishTrustInTarget, "
                        "EstablishTrustInClient (102)\n"
                        "        target_requires: Integrity, Confidentiality, EstablishTrustInClient (70)\n"
                        "        address 0:\n"
                        "          host_name: \"secure.example\"\n"
                        "          port: 2812\n"
                        "          address: secure.example:2812\n"
                        "        address 1:\n"
                        "          host_name: \"::1\"\n"
                        "          port: 2813\n"
                        "          address: [::1]:2813\n"),
            std::string::npos)
      << v.text;
  EXPECT_NE(v.text.find("          syntax: 324817 (SCS_GSSExportedName)\n"), std::string::npos) << v.text;
  EXPECT_NE(v.text.find("        supported_identity_types: ITTAnonymous, ITTPrincipalName, ITTX509CertChain (7)\n"),
            std::string::npos)
      << v.text;
  rapidjson::Document d = parsed(v.json);
  const rapidjson::Value &transport = d["profiles"][0]["components"][0]["mechanisms"][0]["transport_mech"];
  EXPECT_STREQ(transport["addresses"][1]["host_name"].GetString(), "::1");
  EXPECT_EQ(transport["addresses"][1]["port"].GetInt(), 2813);
  EXPECT_STREQ(transport["addresses"][1]["address"].GetString(), "[::1]:2813");
  EXPECT_STREQ(transport["target_supports_names"][3].GetString(), "EstablishTrustInClient");
  EXPECT_EQ(v.brief.substr(v.brief.find(';')),
            "; CSIv2 TLS secure.example:2812 [::1]:2813 (requires Integrity, Confidentiality, "
            "EstablishTrustInClient)\n");

  // Cut short by its last octet: the transport is its octets with a note,
  // the mechanism around it decoded all the same.
  Bytes cut = tls.bytes();
  cut.pop_back();
  v = views_of(reference("IDL:A:1.0", "h.example", {'k'}, {{33, csi_mech_list(36, cut)}}));
  EXPECT_NE(v.text.find("        tag_name: TAG_TLS_SEC_TRANS\n"
                        "        note: contents do not parse; shown as hex\n"
                        "        hex: 0100660046000000"),
            std::string::npos)
      << v.text;
  EXPECT_NE(v.text.find("          syntax: 324817 (SCS_GSSExportedName)\n"), std::string::npos) << v.text;
  EXPECT_EQ(v.brief.substr(v.brief.find(';')),
            "; CSIv2 TLS (does not parse) (requires Integrity, Confidentiality, EstablishTrustInClient)\n");
}

TEST(View, NamesPolicyTypesAndSplitsAJavaCodebaseIntoUrls) {
  Cdr policies(true, true), codebase(true, true), empty_codebase(true, true), compressors(false, true);
  compressors.ulong(2).ushort(1).ushort(6).ushort(77).ushort(9);
  policies.ulong(5)
      .ulong(37).sequence({1, 0, 1, 0})
      .ulong(999).sequence({})
      .ulong(25).sequence({1, 0, 0xfe, 0xff, 10, 0})  // a priority range of two shorts
      .ulong(65).encaps(compressors)
      .ulong(34).sequence({1});  // max hops: no room for its ushort
  codebase.string(" http://a.example/x.jar  http://b.example/ ");
  empty_codebase.ulong(0);
  Views v = views_of(reference("IDL:A:1.0", "h.example", {'k'}, {{2, policies}, {25, codebase}, {25, empty_codebase}}));
  EXPECT_NE(v.text.find("    policy 0:\n      policy_type: 37 (BIDIRECTIONAL_POLICY_TYPE)\n"
                        "      bidirectional: 1 (BOTH)\n      value: 01000100\n"
                        "    policy 1:\n      policy_type: 999 (unknown)\n      value: \n"
                        "    policy 2:\n      policy_type: 25 (REQUEST_PRIORITY_POLICY_TYPE)\n"
                        "      min: -2\n      max: 10\n      value: 0100feff0a00\n"
                        "    policy 3:\n      policy_type: 65 (COMPRESSOR_ID_LEVEL_LIST_POLICY_ID)\n"
                        "      compressor 0:\n        compressor_id: 1 (COMPRESSORID_GZIP)\n        compression_level: 6\n"
                        "      compressor 1:\n        compressor_id: 77 (unknown)\n        compression_level: 9\n"
                        "      value: 000000000000000200010006004d0009\n"),
            std::string::npos)
      << v.text;
  EXPECT_NE(v.text.find("    policy 4:\n      policy_type: 34 (MAX_HOPS_POLICY_TYPE)\n"
                        "      note: contents do not parse; shown as hex\n      value: 01\n"),
            std::string::npos)
      << v.text;
  EXPECT_NE(v.text.find("    codebase: \" http://a.example/x.jar  http://b.example/ \"\n"
                        "    url 0: \"http://a.example/x.jar\"\n"
                        "    url 1: \"http://b.example/\"\n"),
            std::string::npos)
      << v.text;
  // A string of length 0 is no string: its octets, with a note.
  EXPECT_NE(v.text.find("  component 2: tag 25 TAG_JAVA_CODEBASE\n    note: contents do not parse; shown as hex\n"),
            std::string::npos)
      << v.text;
  rapidjson::Document d = parsed(v.json);
  const rapidjson::Value &components = d["profiles"][0]["components"];
  EXPECT_EQ(components[0]["policies"][0]["policy_type"].GetInt(), 37);
  EXPECT_STREQ(components[0]["policies"][0]["policy_type_name"].GetString(), "BIDIRECTIONAL_POLICY_TYPE");
  EXPECT_TRUE(components[0]["policies"][1]["policy_type_name"].IsNull());
  EXPECT_STREQ(components[0]["policies"][0]["bidirectional_name"].GetString(), "BOTH");
  EXPECT_EQ(components[0]["policies"][2]["min"].GetInt(), -2);
  EXPECT_TRUE(components[0]["policies"][3]["compressors"][1]["compressor_id_name"].IsNull());
  ASSERT_EQ(components[1]["urls"].Size(), 2u);
  EXPECT_STREQ(components[1]["urls"][1].GetString(), "http://b.example/");

  // A URL that is not UTF-8: null in the array (no member beside an
  // element could hold its octets), exact in the codebase's octets.
  Cdr stray(true, true);
  stray.string("http://a\xff/ http://b/");
  v = views_of(reference("IDL:A:1.0", "h.example", {'k'}, {{25, stray}}));
  EXPECT_NE(v.text.find("    url 0: \"http://a\\xff/\"\n"), std::string::npos) << v.text;
  d = parsed(v.json);
  const rapidjson::Value &c = d["profiles"][0]["components"][0];
  EXPECT_TRUE(c["urls"][0].IsNull());
  EXPECT_STREQ(c["urls"][1].GetString(), "http://b/");
  EXPECT_STREQ(c["codebase_octets"].GetString(), "687474703a2f2f61ff2f20687474703a2f2f622f");
}

TEST(View, DecodesOmniorbsUnixTransportAndShowsUnknownTagsInHex) {
  Cdr unix_trans(true, true);
  unix_trans.string("box").string("/run/omni.sock");
  Views v = views_of(reference("IDL:A:1.0", "h.example", {'k'}, {{0x41545402, unix_trans}, {77, ulong_data(1)}}));
  EXPECT_NE(v.text.find("  component 0: tag 1096045570 TAG_OMNIORB_UNIX_TRANS\n    host: \"box\"\n"
                        "    socket_path: \"/run/omni.sock\"\n"),
            std::string::npos)
      << v.text;
  EXPECT_NE(v.text.find("  component 1: tag 77 (0x0000004d) unknown\n"), std::string::npos) << v.text;
  rapidjson::Document d = parsed(v.json);
  EXPECT_STREQ(d["profiles"][0]["components"][1]["tag_name"].GetString(), "unknown");
}

TEST(View, JsonHoldsTheValuesOffTheWire) {
  // A type id with a newline and an escape, a key that is not UTF-8, a
  // host whose last octet is not UTF-8.
  std::string type_id = "IDL:Evil:1.0\n\x1b[31m\x1f";
  Views v = views_of(reference(type_id, std::string("h.example\xff"), {'k', 0xff, 0x07}, {}));
  rapidjson::Document d = parsed(v.json);
  EXPECT_EQ(std::string(d["type_id"].GetString(), d["type_id"].GetStringLength()), type_id);
  const rapidjson::Value &p = d["profiles"][0];
  EXPECT_EQ(std::string(p["host"].GetString()), "h.example\xef\xbf\xbd");  // U+FFFD
  EXPECT_STREQ(p["host_octets"].GetString(), "682e6578616d706c65ff");
  EXPECT_STREQ(p["object_key"]["hex"].GetString(), "6bff07");
  EXPECT_TRUE(p["object_key"]["text"].IsNull());
  for (char c : v.json) EXPECT_FALSE(guint8(c) < 0x20) << "a raw control character in " << v.json;
  // The text view keeps its escaping.
  EXPECT_NE(v.text.find("type_id: \"IDL:Evil:1.0\\n\\x1b[31m\\x1f\""), std::string::npos) << v.text;
  EXPECT_NE(v.text.find("host: \"h.example\\xff\""), std::string::npos) << v.text;
}

// One buffer for view after view, as decode keeps it: a line longer than
// the buffer's first room, whose escaped part outgrows it again midway,
// comes out whole behind what the buffer held, in text and in JSON.
TEST(View, LinesOutgrowTheBufferMidway) {
  const std::string plain_part(3000, 'a'), escaped_part = std::string(2000, '\x01') + std::string(3000, 'b');
  const std::string type_id = "IDL:" + plain_part + escaped_part + ":1.0";
  Bytes octets = reference(type_id, "h.example", {'k'}, {});
  Views alone = views_of(octets);
  std::string shown = "IDL:" + plain_part;
  for (int i = 0; i < 2000; i++) shown += "\\x01";
  shown += std::string(3000, 'b') + ":1.0";
  EXPECT_NE(alone.text.find("type_id: \"" + shown + "\"\n"), std::string::npos);
  rapidjson::Document d = parsed(alone.json);
  EXPECT_EQ(std::string(d["type_id"].GetString(), d["type_id"].GetStringLength()), type_id);

  GBytes *b = g_bytes_new(octets.data(), octets.size());
  DecodedRef ref;
  ASSERT_TRUE(ior_decode_octets(b, &ref, nullptr));
  g_bytes_unref(b);
  ior::OutBuffer out;
  ior::view::TextSink text(&out);
  ior::view::JsonSink json(&out);
  out.append("before\n");
  ior::view::emit_ref(ref, text, kText);
  json.begin();
  ior::view::emit_ref(ref, json, kJson);
  json.end();
  ior::view::emit_ref(ref, text, kText);
  EXPECT_EQ(out.view(), "before\n" + alone.text + alone.json + alone.text);
}

// The text sink copies the plain part of a string off the wire by pieces
// that overlap, sixteen, eight or four octets at a time: at every length
// up to a few pieces and with a character to escape at every place (or
// none), the line is what the escape makes of the whole string, in each
// style.
TEST(View, TextOffTheWireIsEscapedWhereverItStopsBeingPlain) {
  const char kStops[] = {'\x01', '\x7f', '\\', '"', '\x80', '\xff', '\n'};
  ior::OutBuffer out;
  ior::view::TextSink text(&out);
  for (gsize len = 0; len <= 40; len++) {
    for (gsize at = 0; at <= len; at++) {
      for (char stop : kStops) {
        std::string s;
        for (gsize i = 0; i < len; i++) s.push_back(char('a' + i % 26));
        if (at < len) s[at] = stop;
        else if (stop != kStops[0]) continue;
        out.clear();
        text.wire("k", s);
        auto *octets = reinterpret_cast<const guint8 *>(s.data());
        EXPECT_EQ(out.view(), "k: " + text_quoted(octets, len) + "\n") << len << " " << at << " " << int(stop);
        out.clear();
        text.wire("k", s, ior::view::Sink::Style::kPlain);
        EXPECT_EQ(out.view(), "k: " + text_escape(octets, len) + "\n") << len << " " << at << " " << int(stop);
        out.clear();
        text.wire("k", octets, len, ior::view::Sink::Style::kKey);
        EXPECT_EQ(out.view(), "k: " + octets_quoted(octets, len) + "\n") << len << " " << at << " " << int(stop);
      }
    }
  }
}

// The JSON sink copies plain octets by pieces that overlap and escapes
// the rest: every control character, at every place of strings of every
// length up to a few pieces, in text off the wire and in the tool's own,
// comes out as JSON that a strict parser reads back to the same string.
TEST(View, JsonGivesBackEveryControlCharacterAtEveryPlace) {
  ior::OutBuffer out;
  ior::view::JsonSink json(&out);
  for (gsize len = 1; len <= 40; len++) {
    for (gsize at = 0; at < len; at++) {
      for (int c = 0; c < 0x20; c++) {
        std::string s;
        for (gsize i = 0; i < len; i++) s.push_back(char('a' + i % 26));
        s[at] = char(c);
        out.clear();
        json.begin();
        json.wire("w", s);
        json.text("t", s);
        json.end();
        std::string written(out.view());
        rapidjson::Document d;
        d.Parse<rapidjson::kParseValidateEncodingFlag>(written.c_str(), written.size());
        ASSERT_FALSE(d.HasParseError()) << len << " " << at << " " << c << ": " << written;
        for (const char *k : {"w", "t"}) {
          ASSERT_TRUE(d[k].IsString()) << written;
          EXPECT_EQ(std::string(d[k].GetString(), d[k].GetStringLength()), s) << len << " " << at << " " << c << " " << k;
        }
        EXPECT_FALSE(d.HasMember("w_octets")) << written;
      }
    }
  }
}

// The JSON fuzz harness's check (a strict parse, every member as the view
// gave it) on every shipped example, every seed of the walk's corpus, and
// keys that are ASCII but for a NUL or an octet above 0x7f, which JSON
// cannot show as text.
TEST(View, JsonOfEveryCorpusReferenceParsesStrictlyAndHoldsTheView) {
  std::vector<std::pair<std::string, Octets>> refs;
  auto add_dir = [&](const std::string &dir, bool stringified) {
    GDir *d = g_dir_open(dir.c_str(), 0, nullptr);
    ASSERT_NE(d, nullptr) << dir;
    while (const char *name = g_dir_read_name(d)) {
      std::string path = dir + "/" + name;
      if (stringified) {
        if (g_str_has_suffix(name, ".ior")) refs.emplace_back(path, reference_file_octets(path));
        continue;
      }
      gchar *data = nullptr;
      gsize n = 0;
      ASSERT_TRUE(g_file_get_contents(path.c_str(), &data, &n, nullptr)) << path;
      refs.emplace_back(path, Octets(data, data + n));
      g_free(data);
    }
    g_dir_close(d);
  };
  add_dir(std::string(IOP_SOURCE_DIR) + "/examples", true);
  add_dir(std::string(IOP_SOURCE_DIR) + "/fuzz/corpus/walk", false);
  for (const Bytes &key : {Bytes{'a', 0, 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, Bytes{'a', 'b', 'c', 'd', 'e', 'f', 'g', 0x80},
                           Bytes{0}, Bytes{}})
    refs.emplace_back("key", reference("IDL:A:1.0", "h.example", key, {}));
  EXPECT_GT(refs.size(), gsize(50));
  for (const auto &[name, octets] : refs)
    EXPECT_EQ(iop_fuzz::check_json_input(octets.data(), octets.size()), "") << name;
}

TEST(View, ShowsBesideTheConnectionInfoWhatTheOctetsSay) {
  Cdr ssl(true, true);
  ssl.ushort(6).ushort(6).ushort(2810);
  const struct {
    const char *host;
    std::vector<std::pair<guint32, Cdr>> components;
    const char *family;
    bool ssl;
  } cases[] = {
      {"::1", {}, "IPv6", false},
      {"192.0.2.1", {{20, ssl}}, "IPv4", true},
      {"h.example", {}, "name", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.host);
    rapidjson::Document d = parsed(views_of(reference("IDL:A:1.0", c.host, {'k'}, c.components)).json);
    const rapidjson::Value &conn = d["profiles"][0]["connection"];
    EXPECT_STREQ(conn["protocol"].GetString(), "IPv4");  // what the module says of every IIOP profile
    EXPECT_FALSE(conn["ssl"].GetBool());
    EXPECT_STREQ(conn["from_octets"]["address_family"].GetString(), c.family);
    EXPECT_EQ(conn["from_octets"]["ssl_component"].GetBool(), c.ssl);
    if (c.ssl) {
      EXPECT_EQ(conn["from_octets"]["ssl_port"].GetInt(), 2810);
    }
  }
}

Cdr code_sets(guint32 char_native, guint32 wchar_native) {
  Cdr c(true, true);
  c.ulong(char_native).ulong(1).ulong(0x05010001).ulong(wchar_native).ulong(0);
  return c;
}

TEST(View, BriefIsOneLinePerProfileWithNamesForOrbTypesAndCodeSets) {
  Cdr ssl(true, true), alternate(true, true), unix_trans(true, true), short_orb_type(true, true);
  ssl.ushort(6).ushort(6).ushort(2810);
  alternate.string("192.0.2.1").ushort(2810);
  unix_trans.string("box").string("/run/omni.sock");
  short_orb_type.octet(7);
  const struct {
    const char *name;
    std::vector<std::pair<guint32, Cdr>> components;
    const char *parts;  // what the components add to the profile's line
  } cases[] = {
      {"none", {}, ""},
      {"omniorb", {{0, ulong_data(0x41545400)}, {1, code_sets(0x00010001, 0x00010109)}},
       "; ORB omniORB; char ISO-8859-1, wchar UTF-16"},
      {"vendor_only", {{0, ulong_data(0x48500003)}}, "; ORB Hewlett Packard"},
      {"unregistered", {{0, ulong_data(0x41545410)}}, "; ORB 0x41545410 unregistered"},
      {"unnamed_code_set", {{1, code_sets(0x00011234, 0x00010109)}}, "; char 0x00011234, wchar UTF-16"},
      {"ssl", {{20, ssl}}, "; SSL port 2810 (requires Integrity, Confidentiality)"},
      {"persistent_id", {{0x41545403, Cdr(true, false).octets({0x57, 0x40, 0x36})}}, "; persistent id 574036"},
      {"codebase", {{25, Cdr(true, true).string("http://a/")}}, "; codebase \"http://a/\""},
      {"alternate", {{3, alternate}}, "; alternate 192.0.2.1:2810"},
      {"unix_transport", {{0x41545402, unix_trans}}, "; TAG_OMNIORB_UNIX_TRANS \"box\" \"/run/omni.sock\""},
      {"unknown_tag", {{77, ulong_data(1)}}, "; tag 77 (0x0000004d) unknown"},
      {"does_not_parse", {{0, short_orb_type}}, "; TAG_ORB_TYPE (does not parse)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Views v = views_of(reference("IDL:A:1.0", "h.example", {'k'}, c.components));
    EXPECT_EQ(v.brief, std::string("type_id: \"IDL:A:1.0\" (little-endian, 1 profile)\n"
                                   "  profile 0: IIOP 1.2 h.example:2809 key \"k\"") +
                           c.parts + "\n");
  }
}

TEST(View, BriefEscapesTextOffTheWireAsTheFullViewDoes) {
  Views v = views_of(reference("IDL:A:1.0\n  profile 9: forged", "h\r\xe2\x80\xae.example", {'k', 0xff}, {}));
  EXPECT_EQ(v.brief,
            "type_id: \"IDL:A:1.0\\n  profile 9: forged\" (little-endian, 1 profile)\n"
            "  profile 0: IIOP 1.2 h\\r\\u{202e}.example:2809 key \"k\\xff\"\n");
}

}  // namespace
