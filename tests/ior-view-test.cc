// `ior decode`'s view of a reference, as text and as JSON: registry names
// for ORB types and vendor tags, tags no table names, JSON that holds the
// values off the wire (parsed back with a strict parser), and the terse
// view of --brief.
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
      {"ssl", {{20, ssl}}, "; SSL port 2810"},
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
