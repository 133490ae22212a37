// `ior explain --html`'s data: text from the wire reaches the page only
// inside a JSON block that no string can close, and reads back exactly.
// The page's behaviour is tested in a browser (tests/cli-html.test.sh).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "support/cdr-writer.h"
#include "ref/check.h"
#include "view/explain-html.h"
#include "wire/walk.h"

using iop_fuzz::Cdr;

namespace {

struct EscapeCase {
  const char *name, *text, *json;
};
const EscapeCase kEscapes[] = {
    {"plain", "IDL:Echo:1.0", "\"IDL:Echo:1.0\""},
    {"quote_backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
    {"script_end", "</script>", "\"\\u003c/script\\u003e\""},
    {"comment", "<!--x-->", "\"\\u003c!--x--\\u003e\""},
    {"entity", "&lt;", "\"\\u0026lt;\""},
    {"controls", "a\nb\x01", "\"a\\u000ab\\u0001\""},
    {"line_separators", "a\u2028b\u2029", "\"a\\u2028b\\u2029\""},
    {"utf8_kept", "h\u00e9\u202e", "\"h\u00e9\u202e\""},
};

class ScriptString : public testing::TestWithParam<EscapeCase> {};

TEST_P(ScriptString, CannotLeaveItsBlock) {
  std::string out;
  ior::view::json_script_string(&out, GetParam().text);
  EXPECT_EQ(out, GetParam().json);
  // And JSON reads it back as it was.
  rapidjson::Document d;
  d.Parse<rapidjson::kParseValidateEncodingFlag>(out.c_str(), out.size());
  ASSERT_FALSE(d.HasParseError());
  EXPECT_STREQ(d.GetString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Html, ScriptString, testing::ValuesIn(kEscapes),
                         [](const auto &i) { return std::string(i.param.name); });

// A reference whose type id, host and key are markup, under a label that
// is markup too: the page holds its own two script elements and no other
// tag, and the data block gives the texts back as the walk read them.
TEST(Html, HostileReferenceStaysData) {
  const std::string type_id = "</script><img src=x onerror=alert(1)>";
  Cdr body(true, true);
  body.octet(1).octet(2).string("\"><img src=x onerror=alert(3)>").ushort(2809);
  body.sequence(iop_fuzz::Bytes{'<', '!', '-', '-'}).ulong(0);
  Cdr c(true, true);
  c.string(type_id).ulong(1).ulong(0).encaps(body);
  iop_fuzz::Bytes octets = c.bytes();
  ior::wire::Tree t = ior::wire::walk(octets.data(), octets.size());
  ASSERT_TRUE(t.ok()) << t.stop_message();

  std::string html;
  ior::view::explain_html_begin(&html);
  ior::view::explain_html_reference(&html, "<b>refs.txt</b>:1", t, check_octets(octets.data(), octets.size()));
  ior::view::explain_html_end(&html);

  gsize tags = 0;
  for (gsize at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) tags++;
  const std::string open = "<script type=\"application/json\" class=\"ior-ref\">";
  gsize start = html.find(open) + open.size(), end = html.find("</script>", start);
  ASSERT_NE(end, std::string::npos);
  std::string blob = html.substr(start, end - start);
  EXPECT_EQ(blob.find('<'), std::string::npos) << blob;
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  // The page's own markup is the same whatever the reference holds.
  std::string plain;
  ior::view::explain_html_begin(&plain);
  ior::view::explain_html_end(&plain);
  gsize own = std::count(plain.begin(), plain.end(), '<');
  EXPECT_EQ(tags, own + 2);  // the data block's open and close

  rapidjson::Document d;
  d.Parse<rapidjson::kParseValidateEncodingFlag>(blob.c_str(), blob.size());
  ASSERT_FALSE(d.HasParseError()) << blob;
  EXPECT_STREQ(d["label"].GetString(), "<b>refs.txt</b>:1");
  std::vector<std::string> strings;
  for (const auto &v : d["s"].GetArray()) strings.push_back(v.GetString());
  auto holds = [&](const std::string &v) { return std::find(strings.begin(), strings.end(), v) != strings.end(); };
  EXPECT_TRUE(holds("\"" + type_id + "\""));
  EXPECT_TRUE(holds("\"\"><img src=x onerror=alert(3)>\""));
  EXPECT_TRUE(holds("object key \"<!--\""));
}

// The tree names an ORB type by the registry's product (or vendor), as it
// names tags: the node of the orb_type field carries the name.
TEST(Html, NamesTheOrbTypeInTheTree) {
  Cdr orb(true, true);
  orb.ulong(0x41545400);
  Cdr body(true, true);
  body.octet(1).octet(2).string("h").ushort(2809).sequence({'k'}).ulong(1).ulong(0).encaps(orb);
  Cdr c(true, true);
  c.string("IDL:A:1.0").ulong(1).ulong(0).encaps(body);
  iop_fuzz::Bytes octets = c.bytes();
  ior::wire::Tree t = ior::wire::walk(octets.data(), octets.size());
  ASSERT_TRUE(t.ok()) << t.stop_message();
  std::string html;
  ior::view::explain_html_reference(&html, "x", t, {});
  gsize start = html.find('>') + 1, end = html.find("</script>", start);
  rapidjson::Document d;
  d.Parse(html.c_str() + start, end - start);
  ASSERT_FALSE(d.HasParseError());
  // Eleven numbers a node; the tenth is 1 + its name's string.
  const auto &n = d["n"].GetArray();
  guint32 node = 0;
  while (node < t.nodes.size() && (t[node].field != ior::wire::Field::kOrbType || t[node].role != ior::wire::Role::kValue))
    node++;
  ASSERT_LT(node, t.nodes.size());
  gint64 name = n[node * 11 + 9].GetInt64();
  ASSERT_GT(name, 0);
  EXPECT_STREQ(d["s"][rapidjson::SizeType(name - 1)].GetString(), "omniORB");
}

}  // namespace
