// The naming calls' parts that need no service: which addresses the tool
// connects to for a reference off the network, what a
// reply to a naming call comes to, stringified names as values, and the
// cut of a table cell.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <rapidjson/document.h>
#include <sys/un.h>

#include <string>
#include <vector>

#include "common/cos-name.h"
#include "net/address-kind.h"
#include "net/naming-call.h"
#include "net/naming-target.h"
#include "support/octets.h"
#include "view/names-view.h"

namespace {

TEST(NamingTarget, WhatAServiceMayLeadTo) {
  const guint kSocket = kAddressUnixSocket, kLoop = kAddressLoopback, kLink = kAddressLinkLocal;
  struct Case {
    guint service;
    guint refused;
  } cases[] = {
      {0, kSocket | kLoop | kLink},  // a service elsewhere: nothing of this machine or its link
      {kLink, kSocket | kLoop},      // on the link: its link-local neighbours
      {kLoop, kSocket},              // on this machine: its loopback too
      {kSocket, kSocket},            // a local socket given by the user
      {kLoop | kLink, kSocket},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(naming_refused_kinds(c.service, false), c.refused) << c.service;
    EXPECT_EQ(naming_refused_kinds(c.service, true), 0u) << c.service;
  }
}

NamingTarget target(const char *protocol, const char *host, const char *service) {
  NamingTarget t;
  t.protocol = protocol;
  t.host = host;
  t.service = service;
  t.where = std::string(protocol) == "UNIX" ? std::string("unix:") + service : std::string(host) + ":" + service;
  return t;
}

gint64 soon() { return g_get_monotonic_time() + 5 * G_USEC_PER_SEC; }

TEST(NamingTarget, TheServicesKinds) {
  EXPECT_EQ(naming_target_kinds(target("UNIX", "", "/run/ns.sock"), soon()), guint(kAddressUnixSocket));
  EXPECT_EQ(naming_target_kinds(target("IPv4", "127.0.0.1", "2809"), soon()), guint(kAddressLoopback));
  EXPECT_EQ(naming_target_kinds(target("IPv6", "fe80::1", "2809"), soon()), guint(kAddressLinkLocal));
  EXPECT_EQ(naming_target_kinds(target("IPv4", "192.0.2.1", "2809"), soon()), 0u);
  // A name, as it resolves.
  EXPECT_EQ(naming_target_kinds(target("IPv4", "localhost", "2809"), soon()), guint(kAddressLoopback));
}

// Addresses of the kinds refused are passed over before anything is
// connected to; when all are, the exchange says so, and how to lift it.
TEST(NamingTarget, RefusedBeforeAnyConnection) {
  guint refuse = naming_refused_kinds(0, false);
  NamingExchange x;
  naming_exchange(
      {target("UNIX", "", "/run/orb.sock"), target("IPv4", "127.0.0.1", "9"), target("IPv6", "fe80::1", "9")}, refuse,
      [](const NamingTarget &) { return g_bytes_new(nullptr, 0); }, soon(), 1, &x);
  EXPECT_TRUE(x.refused);
  EXPECT_FALSE(x.reply);
  EXPECT_EQ(x.error,
            "not connecting to /run/orb.sock, a UNIX-domain socket, handed out by a naming service (--allow-local "
            "connects)");
}

// A little-endian GIOP 1.2 Reply to request 7 with the status and body.
GBytes *reply(guint32 status, const Octets &body) {
  Octets m =
      hex("47494f50"
          "01020101"
          "00000000"
          "07000000");
  m.push_back(guint8(status));
  m.insert(m.end(), {0, 0, 0, 0, 0, 0, 0});  // the status' other octets; no service contexts
  m.insert(m.end(), body.begin(), body.end());
  guint32 size = guint32(m.size() - 12);
  memcpy(m.data() + 8, &size, 4);
  return g_bytes_new(m.data(), m.size());
}

TEST(NamingAnswer, WhatAReplyComesTo) {
  struct Case {
    const char *name;
    guint32 status;
    const char *body;
    NamingAnswer::Kind kind;
    const char *error;
    bool not_context;
  } cases[] = {
      {"no exception", 0, "", NamingAnswer::kReply, "", false},
      {"an object that has no list", 2,
       "24000000"
       "49444c3a6f6d672e6f72672f434f5242412f4241445f4f5045524154494f4e3a312e3000"  // BAD_OPERATION
       "26005441"
       "01000000",
       NamingAnswer::kFailed,
       "not a naming context: it answers BAD_OPERATION (minor 0x41540026, completed NO): "
       "BAD_OPERATION_UnRecognisedOperationName (omniORB)",
       true},
      {"NotFound", 1,
       "31000000"
       "49444c3a6f6d672e6f72672f436f734e616d696e672f4e616d696e67436f6e746578742f4e6f74466f756e643a312e3000"
       "000000"
       "00000000",
       NamingAnswer::kFailed, "USER_EXCEPTION NotFound (missing_node)", false},
      {"another system exception", 2,
       "27000000"
       "49444c3a6f6d672e6f72672f434f5242412f4f424a4543545f4e4f545f45584953543a312e3000"  // OBJECT_NOT_EXIST
       "00"
       "01004d4f"
       "01000000",
       NamingAnswer::kFailed,
       "SYSTEM_EXCEPTION OBJECT_NOT_EXIST (minor 0x4f4d0001, completed NO): OMG minor 1: unactivated value passed as "
       "object reference",
       false},
      {"a forward that does not read", 3, "ff", NamingAnswer::kFailed,
       "LOCATION_FORWARD: the reply ends before its object reference (1 octets left)", false},
  };
  for (const Case &c : cases) {
    GBytes *m = reply(c.status, hex(c.body));
    NamingAnswer a;
    naming_answer_read(m, 7, &a);
    g_bytes_unref(m);
    EXPECT_EQ(a.kind, c.kind) << c.name;
    EXPECT_EQ(a.error, c.error) << c.name;
    EXPECT_EQ(a.not_context, c.not_context) << c.name;
  }
  GBytes *m = reply(0, {});
  NamingAnswer other;
  naming_answer_read(m, 8, &other);
  g_bytes_unref(m);
  EXPECT_EQ(other.error, "the reply answers request 7, not 8");
}

TEST(CosName, StringifiedAsAValue) {
  struct Case {
    CosName name;
    const char *text;
  } cases[] = {
      {{{"a", ""}, {"b", "kind"}}, "a/b.kind"},
      {{{"a/b", "c.d"}}, "a\\/b.c\\.d"},
      {{{"back\\slash", ""}}, "back\\\\slash"},
      {{{"esc\x1b]0;t\x07", ""}}, "esc\x1b]0;t\x07"},  // a value: nothing escaped for a terminal
      {{{"", ""}}, "."},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(cos_name_string(c.name), c.text);
    CosName back;
    std::string why;
    ASSERT_TRUE(cos_name_parse(c.text, &back, &why)) << c.text << ": " << why;
    ASSERT_EQ(back.size(), c.name.size()) << c.text;
    for (gsize i = 0; i < back.size(); i++) EXPECT_TRUE(back[i].id == c.name[i].id && back[i].kind == c.name[i].kind);
  }
  EXPECT_EQ(cos_name_display({{"esc\x1b", ""}}), "esc\\x1b");
}

TEST(NamesView, CellsCutAndMarked) {
  EXPECT_EQ(names_cell("abcdef", 6), "abcdef");
  EXPECT_EQ(names_cell("abcdefg", 6), "abc...");
  // Cut by characters, never inside one: "é" is two octets.
  EXPECT_EQ(names_cell("\xc3\xa9\xc3\xa9\xc3\xa9", 3), "\xc3\xa9\xc3\xa9\xc3\xa9");
  EXPECT_EQ(names_cell("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 4), "\xc3\xa9...");
  EXPECT_EQ(names_cell(std::string(200000, 'n'), kNamesCellWidth).size(), kNamesCellWidth);
}

// A binding whose name, type id and host hold what a terminal would act
// on, and octets that are not UTF-8: the JSON line holds the values, the
// table row holds them escaped, and neither holds a raw control character.
TEST(NamesView, JsonHoldsValuesAndTheTableEscapes) {
  // IDL:\x1b[2J:1.0, one IIOP 1.2 profile for host "h\x07" port 2809, key "k".
  const char *kRef =
      "01000000"
      "0d000000"
      "49444c3a1b5b324a3a312e3000"
      "000000"
      "01000000"
      "00000000"
      "1c000000"
      "01010200"
      "03000000"
      "68070000"
      "f90a0000"
      "01000000"
      "6b000000"
      "00000000";
  SweepBinding b;
  b.name = {{"a\x1b]0;t", ""}, {"\xff", "k"}};
  Octets ref = hex(kRef);
  b.reference = g_bytes_new(ref.data(), ref.size());
  b.answer = SweepBinding::kHere;
  b.status = "OBJECT_HERE";
  b.round_trip_ms = 0.25;

  ior::OutBuffer out;
  bool findings = false;
  names_json_line(b, &out, &findings);
  std::string line(out.view());
  ASSERT_EQ(line.back(), '\n');
  for (char c : line.substr(0, line.size() - 1)) EXPECT_GE(guint8(c), 0x20) << line;
  rapidjson::Document d;
  d.Parse<rapidjson::kParseValidateEncodingFlag>(line.c_str(), line.size());
  ASSERT_FALSE(d.HasParseError()) << line;
  EXPECT_STREQ(d["name"].GetString(), "a\x1b]0;t/\xef\xbf\xbd.k");
  EXPECT_STREQ(d["name_octets"].GetString(), "611b5d303b742fff2e6b");
  EXPECT_STREQ(d["type_id"].GetString(), "IDL:\x1b[2J:1.0");
  EXPECT_EQ(std::string(d["reference"].GetString()), "IOR:" + to_hex(ref));
  ASSERT_EQ(d["addresses"].Size(), 1u);
  EXPECT_STREQ(d["addresses"][0].GetString(), "h\x07:2809");
  EXPECT_STREQ(d["answer"].GetString(), "here");
  EXPECT_TRUE(d["answers"].GetBool());
  EXPECT_EQ(d["round_trip_us"].GetInt(), 250);
  EXPECT_EQ(d["schema"].GetInt(), 2);

  NamesRow row = names_row(b);
  ASSERT_EQ(row.cells.size(), 8u);
  EXPECT_EQ(row.cells[0], "a\\x1b]0;t/\\xff.k");
  EXPECT_EQ(row.cells[4], "h\\x07:2809");
  EXPECT_EQ(row.cells[6], "IDL:\\x1b[2J:1.0");
  EXPECT_TRUE(row.answers);
}

}  // namespace
