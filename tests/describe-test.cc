// The one-line description of a profile and the connection parameters the
// connection layer takes from it.
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "iop/iop-profiles.h"
#include "support/octets.h"
#include "support/records.h"

namespace {

IOP_Profile_rec *multi() { return multiple_components_profile(list_of({code_sets_component()})); }

IOP_Profile_rec *unknown(guint32 tag) { return unknown_profile(tag, {0, 0}); }

IOP_Profile_rec *with_ssl(IOP_Profile_rec *p) { return with_component(p, ssl_component(6, 6, 2810)); }

// A harvested reference: its key is its own, its one profile holds none.
Ref ref(IOP_Profile_rec *profile, const char *key_hex) {
  Ref r(Brenk_Object_new(nullptr, nullptr));
  r->profile_list = g_slist_append(nullptr, profile);
  if (key_hex) r->object_key = make_key(hex(key_hex));
  return r;
}

gconstpointer first(const Ref &r) { return r->profile_list->data; }

std::string dump(const Ref &r) {
  char *text = IOP_profile_dump(r.get(), first(r));
  std::string out = text;
  g_free(text);
  return out;
}

struct DumpCase {
  const char *name;
  IOP_Profile_rec *(*make)();
  const char *key;  // the reference's key, hex; nullptr for none
  const char *text;
};

const DumpCase kDumpCases[] = {
    // Port in hex without leading zeros, key as its blank-padded text.
    {"iiop", [] { return iiop_profile("h", 2809); }, "010a", "P-IIOP h:0xaf9 ' 1 a'"},
    {"iiop_top_port", [] { return iiop_profile("h", 65535); }, "ff", "P-IIOP h:0xffff 'ff'"},
    {"iiop_reference_without_key", [] { return iiop_profile("h", 0); }, nullptr, "P-IIOP h:0x0 ''"},
    {"iiop_empty_key", [] { return iiop_profile("h", 1); }, "", "P-IIOP h:0x1 ''"},
    // The service before the host.
    {"generic", [] { return generic_profile("UNIX", "h", "/s"); }, "01", "P-GIOP UNIX:/s:h"},
    {"generic_absent_service", [] { return generic_profile("SCTP", "h", nullptr); }, "01", "P-GIOP SCTP::h"},
    {"vendor", [] { return vendor_profile("/tmp/s", 0x1f90); }, "010a", "P-OS /tmp/s:0x1f90 ' 1 a'"},
    {"vendor_absent_path", [] { return vendor_profile(nullptr, 0); }, "ab", "P-OS :0x0 'ab'"},
    {"vendor_reference_without_key", [] { return vendor_profile("/s", 1); }, nullptr, "P-OS /s:0x1 ''"},
    {"multi", [] { return multi(); }, "01", "P-<None>"},
    {"unknown", [] { return unknown(0x1234); }, "01", "P-<None>"},
};

void PrintTo(const DumpCase &c, std::ostream *os) { *os << c.name; }

class ProfileDump : public testing::TestWithParam<DumpCase> {};

TEST_P(ProfileDump, OneLine) {
  const DumpCase &c = GetParam();
  Ref r = ref(c.make(), c.key);
  EXPECT_EQ(dump(r), c.text);
}

INSTANTIATE_TEST_SUITE_P(Describe, ProfileDump, testing::ValuesIn(kDumpCases),
                         [](const auto &i) { return std::string(i.param.name); });

// The text shows the reference's key; a profile still holding one has not
// been harvested.
TEST(ProfileDumpDeathTest, UnharvestedProfilesStop) {
  {
    Ref r = ref(iiop_profile("h", 2809), "01");
    static_cast<IOP_TAG_INTERNET_IOP_rec *>(r->profile_list->data)->object_key = make_key({1});
    EXPECT_DEATH(IOP_profile_dump(r.get(), first(r)),
                 "file iop-profiles: line [0-9]+ \\(IOP_profile_dump\\): assertion failed: \\(!iiop->object_key\\)");
  }
  {
    Ref r = ref(vendor_profile("/s", 1), "01");
    static_cast<IOP_TAG_BRENK_SPECIFIC_rec *>(r->profile_list->data)->object_key = make_key({1});
    EXPECT_DEATH(IOP_profile_dump(r.get(), first(r)),
                 "file iop-profiles: line [0-9]+ \\(IOP_profile_dump\\): assertion failed: \\(!os->object_key\\)");
  }
}

const char kUntouched[] = "untouched";

// Outputs start out as sentinels, so that an output left alone shows.
struct Info {
  GIOP_VersionIndex version = GIOP_NUM_VERSIONS;
  const char *proto = kUntouched;
  const char *host = kUntouched;
  const char *service = kUntouched;
  gboolean ssl = 7;
  char portbuf[8];
  gboolean result;

  explicit Info(const Ref &r) {
    memset(portbuf, 'x', sizeof portbuf);
    result = IOP_profile_get_info(r.get(), first(r), &version, &proto, &host, &service, &ssl, portbuf);
  }
};

struct InfoCase {
  const char *name;
  IOP_Profile_rec *(*make)();
  gboolean result;
  GIOP_VersionIndex version;
  const char *proto, *host, *service;  // kUntouched: left as they were
};

const InfoCase kInfoCases[] = {
    {"iiop", [] { return iiop_profile("host4", 2809, GIOP_1_1); }, TRUE, GIOP_1_1, "IPv4", "host4", "2809"},
    // SSL is never asked for, whatever the profile's components say.
    {"iiop_top_port_with_ssl", [] { return with_ssl(iiop_profile("host4", 65535, GIOP_1_2)); }, TRUE, GIOP_1_2, "IPv4",
     "host4", "65535"},
    {"iiop_port_0", [] { return iiop_profile("host4", 0, GIOP_1_0); }, TRUE, GIOP_1_0, "IPv4", "host4", "0"},
    {"generic", [] { return generic_profile("IPv6", "host6", "2811", GIOP_1_1); }, TRUE, GIOP_1_1, "IPv6", "host6",
     "2811"},
    {"generic_absent_service", [] { return generic_profile("SCTP", "hosts", nullptr, GIOP_1_2); }, TRUE, GIOP_1_2,
     "SCTP", "hosts", ""},
    // The IPv6 port is not offered; the socket is.
    {"vendor", [] { return vendor_profile("/tmp/orb-sock", 2811); }, TRUE, GIOP_1_0, "UNIX", "", "/tmp/orb-sock"},
    {"vendor_empty_path", [] { return vendor_profile("", 2811); }, FALSE, GIOP_NUM_VERSIONS, kUntouched, kUntouched,
     kUntouched},
    {"vendor_absent_path", [] { return vendor_profile(nullptr, 2811); }, FALSE, GIOP_NUM_VERSIONS, kUntouched,
     kUntouched, kUntouched},
    {"multi", [] { return multi(); }, FALSE, GIOP_NUM_VERSIONS, kUntouched, kUntouched, kUntouched},
    {"unknown", [] { return unknown(0x1234); }, FALSE, GIOP_NUM_VERSIONS, kUntouched, kUntouched, kUntouched},
};

void PrintTo(const InfoCase &c, std::ostream *os) { *os << c.name; }

class ProfileInfo : public testing::TestWithParam<InfoCase> {};

TEST_P(ProfileInfo, Outputs) {
  const InfoCase &c = GetParam();
  Ref r = ref(c.make(), "01");
  Info info(r);
  EXPECT_EQ(info.result, c.result);
  EXPECT_EQ(info.ssl, FALSE);
  EXPECT_EQ(info.version, c.version);
  using Out = std::pair<const char *, const char *>;
  for (auto [got, want] :
       std::initializer_list<Out>{{info.proto, c.proto}, {info.host, c.host}, {info.service, c.service}}) {
    if (want == kUntouched)
      EXPECT_EQ(got, kUntouched);
    else
      EXPECT_STREQ(got, want);
  }
}

INSTANTIATE_TEST_SUITE_P(Describe, ProfileInfo, testing::ValuesIn(kInfoCases),
                         [](const auto &i) { return std::string(i.param.name); });

// The strings handed out live in the profile or in the caller's buffer:
// nothing for the caller to release.
TEST(ProfileInfoStorage, PointsIntoProfileAndPortBuffer) {
  Ref r = ref(iiop_profile("host4", 65535), "01");
  Info info(r);
  EXPECT_EQ(info.host, static_cast<const IOP_TAG_INTERNET_IOP_rec *>(first(r))->host);
  EXPECT_EQ(info.service, info.portbuf);
  EXPECT_EQ(std::string(info.portbuf, 6), std::string("65535\0", 6));

  Ref g = ref(generic_profile("IPv6", "host6", "2811"), "01");
  Info ginfo(g);
  auto *giop = static_cast<const IOP_TAG_GENERIC_IOP_rec *>(first(g));
  EXPECT_EQ(ginfo.proto, giop->protocol_name);
  EXPECT_EQ(ginfo.host, giop->host);
  EXPECT_EQ(ginfo.service, giop->service);

  Ref v = ref(vendor_profile("/tmp/orb-sock", 0), "01");
  Info vinfo(v);
  EXPECT_EQ(vinfo.service, static_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(first(v))->socket_path);
}

}  // namespace
