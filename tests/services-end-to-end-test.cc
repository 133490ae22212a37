// The road of a reference that leaves the ORB and comes back: its own
// profiles written as a stringified IOR, read back and harvested, must be
// recognised as the same endpoints (equal, hashed alike, described and
// connected alike) so that the reference code finds the original again.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iop/iop-internal.h"
#include "platform/objref.h"
#include "support/log-capture.h"
#include "support/octets.h"
#include "support/records.h"

namespace {

struct ServerSpec {
  const char *protocol, *host, *service;
  gboolean ssl;
};

struct OrbCase {
  const char *name;
  GIOP_VersionIndex version;
  std::vector<ServerSpec> servers;
};

const OrbCase kOrbCases[] = {
    {"ipv4_only", GIOP_1_2, {{"IPv4", "host4", "2809", FALSE}}},
    {"every_transport",
     GIOP_1_2,
     {{"IPv4", "host4", "2809", FALSE},
      {"IPv4", "host4", "2810", TRUE},
      {"IPv6", "host6", "2811", FALSE},
      {"IPv6", "host6", "2812", TRUE},
      {"UNIX", "hostu", "/tmp/orb-sock", FALSE},
      {"SCTP", "hosts", "7000", TRUE}}},
    // A 1.0 IIOP profile is read without its components; they were never
    // part of its identity.
    {"giop_1_0",
     GIOP_1_0,
     {{"IPv4", "host4", "2809", FALSE}, {"IPv4", "host4", "2810", TRUE}, {"UNIX", "hostu", "/s", FALSE}}},
    // Absent strings in the ORB's own profiles (a vendor profile without a
    // socket, a generic one without a service) are written as "" and must
    // still match what comes back.
    {"absent_strings",
     GIOP_1_1,
     {{"IPv4", "host4", "2810", TRUE}, {"IPv6", "host6", "2811", FALSE}, {"SCTP", "hosts", "7000", TRUE}}},
};

struct LocalOrb {
  CORBA_ORB orb;
  Brenk_OAObject *oa;
  CORBA_Object obj;

  explicit LocalOrb(const OrbCase &c) : orb(Brenk_ORB_new(c.version)) {
    for (const ServerSpec &s : c.servers) Brenk_ORB_add_server(orb, s.protocol, s.host, s.service, s.ssl);
    const guint8 id[] = {0x00, 0x0a, 0xff, 0x10, 0x80};
    oa = Brenk_OAObject_new(id, sizeof id);
    obj = Brenk_Object_new(orb, oa);
    IOP_generate_profiles(obj);
  }
  ~LocalOrb() {
    Brenk_Object_release(obj);
    Brenk_OAObject_free(oa);
    Brenk_ORB_destroy(orb);
  }
};

std::string dump(CORBA_Object obj, gconstpointer profile) {
  char *text = IOP_profile_dump(obj, profile);
  std::string out = text;
  g_free(text);
  return out;
}

// What the connection layer would be told, as one comparable string.
std::string info(CORBA_Object obj, gconstpointer profile) {
  GIOP_VersionIndex version = GIOP_NUM_VERSIONS;
  const char *proto = "-", *host = "-", *service = "-";
  gboolean ssl = TRUE;
  char portbuf[8];
  gboolean ok = IOP_profile_get_info(obj, profile, &version, &proto, &host, &service, &ssl, portbuf);
  return std::to_string(ok) + " " + std::to_string(int(version)) + " " + proto + " " + host + " " + service + " " +
         std::to_string(ssl);
}

void PrintTo(const OrbCase &c, std::ostream *os) { *os << c.name; }

class RoundTrip : public testing::TestWithParam<OrbCase> {};

TEST_P(RoundTrip, ReadBackProfilesMatchTheOriginals) {
  LocalOrb local(GetParam());
  CORBA_Object obj = local.obj;
  ASSERT_NE(IOP_get_mci(obj->profile_list), nullptr);

  char *ior = Brenk_object_to_string(obj, "IDL:Test/Thing:1.0");
  char *type_id = nullptr;
  GSList *received = nullptr;
  GError *error = nullptr;
  ASSERT_TRUE(Brenk_string_to_object(ior, &type_id, &received, &error)) << error->message << "\n" << ior;
  g_free(ior);
  EXPECT_STREQ(type_id, "IDL:Test/Thing:1.0");
  g_free(type_id);

  LogCapture log;
  Ref peer(Brenk_Object_new(nullptr, nullptr));
  peer->profile_list = received;
  peer->object_key = IOP_profiles_sync_objkey(received);
  EXPECT_TRUE(log.messages().empty());
  ASSERT_NE(peer->object_key, nullptr);
  EXPECT_EQ(IOP_ObjectKey_equal(peer->object_key, obj->object_key), TRUE);
  EXPECT_EQ(IOP_ObjectKey_hash(peer->object_key), IOP_ObjectKey_hash(obj->object_key));

  // Generic profiles compare only beside a multiple-components profile;
  // both lists hold one.
  ASSERT_NE(IOP_get_mci(received), nullptr);
  ASSERT_EQ(g_slist_length(received), g_slist_length(obj->profile_list));
  guint32 ours = 0, theirs = 0;
  int i = 0;
  for (GSList *a = obj->profile_list, *b = received; a && b; a = a->next, b = b->next, i++) {
    auto *pa = static_cast<const IOP_Profile_rec *>(a->data);
    auto *pb = static_cast<const IOP_Profile_rec *>(b->data);
    SCOPED_TRACE("profile " + std::to_string(i) + ", tag " + std::to_string(pa->tag));
    ASSERT_EQ(pb->tag, pa->tag);
    // Multiple-components profiles never compare equal, by design.
    const gboolean expected = pa->tag == IOP_TAG_MULTIPLE_COMPONENTS ? FALSE : TRUE;
    EXPECT_EQ(IOP_profile_equal(obj, peer.get(), pa, pb), expected);
    EXPECT_EQ(IOP_profile_equal(peer.get(), obj, pb, pa), expected);

    guint32 ha = 0, hb = 0;
    IOP_profile_hash(pa, &ha);
    IOP_profile_hash(pb, &hb);
    EXPECT_EQ(hb, ha);
    IOP_profile_hash(pa, &ours);
    IOP_profile_hash(pb, &theirs);

    EXPECT_EQ(dump(peer.get(), pb), dump(obj, pa));
    EXPECT_EQ(info(peer.get(), pb), info(obj, pa));
  }
  EXPECT_EQ(theirs, ours);

  // The multiple-components warning comes once per process, so at most once
  // here, and nothing else is said.
  for (const auto &m : log.messages()) EXPECT_EQ(m.text, "IOP_profile_equal: no multiple components support");
  EXPECT_LE(log.messages().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Services, RoundTrip, testing::ValuesIn(kOrbCases),
                         [](const auto &i) { return std::string(i.param.name); });

}  // namespace
