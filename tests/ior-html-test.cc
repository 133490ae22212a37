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
// The style sheet and the script are files of their own built into the
// tool: whatever they come to hold, each is one element of the page,
// closed only where the page closes it, with nothing in it that a parser
// of markup would take for the end of the element or for a comment.
TEST(Html, StyleAndScriptStayOneElementEach) {
  std::string head, tail;
  ior::view::explain_html_begin(&head);
  ior::view::explain_html_end(&tail);
  auto count = [](const std::string &s, const std::string &what) {
    gsize n = 0;
    for (gsize at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) n++;
    return n;
  };
  EXPECT_EQ(count(head, "<style"), 1u);
  EXPECT_EQ(count(head, "</style"), 1u);
  EXPECT_EQ(count(tail, "<script"), 1u);
  EXPECT_EQ(count(tail, "</script"), 1u);
  EXPECT_EQ(tail.find("</script>"), tail.find("</script"));
  gsize script = tail.find("<script>") + 8, script_end = tail.find("</script>");
  EXPECT_EQ(tail.substr(script, script_end - script).find("<!--"), std::string::npos);
  EXPECT_GT(script_end - script, 1000u) << "the script is not in the page";
}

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
  EXPECT_TRUE(holds("\"\\\"><img src=x onerror=alert(3)>\""));
  EXPECT_TRUE(holds("object key \"<!--\""));
}

// A node's name beside its meaning: an ORB type by the vendor registry
// (its product, else its vendor), none for one the registry lacks. The
// page's data holds each node's name as an index into its strings.
TEST(Html, NamesTheOrbTypeOfItsNode) {
  const struct {
    guint32 id;
    const char *name;  // nullptr: none
  } cases[] = {{0x41545400, "omniORB"}, {0x48500003, "Hewlett Packard"}, {0x41545410, nullptr}};
  for (const auto &c : cases) {
    Cdr orb(true, true);
    orb.ulong(c.id);
    Cdr body(true, true);
    body.octet(1).octet(2).string("h").ushort(2809).sequence(iop_fuzz::Bytes{'k'}).ulong(1).ulong(0).encaps(orb);
    Cdr ref(true, true);
    ref.string("IDL:A:1.0").ulong(1).ulong(0).encaps(body);
    iop_fuzz::Bytes octets = ref.bytes();
    ior::wire::Tree t = ior::wire::walk(octets.data(), octets.size());
    ASSERT_TRUE(t.ok()) << t.stop_message();
    std::string html;
    ior::view::explain_html_reference(&html, "r", t, {});
    gsize start = html.find('>') + 1, end = html.find("</script>");
    rapidjson::Document d;
    d.Parse(html.c_str() + start, end - start);
    ASSERT_FALSE(d.HasParseError()) << html;
    const auto &n = d["n"].GetArray();
    const auto &strings = d["s"].GetArray();
    std::vector<std::string> names;
    for (rapidjson::SizeType i = 0; i + 10 < n.Size(); i += 11)
      if (n[i + 9].GetInt() > 0) names.push_back(strings[n[i + 9].GetInt() - 1].GetString());
    // The profile's and the component's tag names, and the ORB's.
    std::vector<std::string> want = {"TAG_INTERNET_IOP", "TAG_ORB_TYPE"};
    if (c.name) want.push_back(c.name);
    EXPECT_EQ(names, want) << std::hex << c.id;
  }
}

}  // namespace
