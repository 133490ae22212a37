// What the writer writes, the reader reads back. The ORB's own profiles,
// for several server lists and every GIOP version, go out in an IOR and come
// back as the same records with the reference's key in every key slot; and
// profiles and components of unknown kinds come back as the octets they
// arrived as.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "iop/iop-profiles.h"
#include "platform/objref.h"
#include "support/octets.h"

namespace {

// --- field-by-field comparison -------------------------------------------------

// An absent string in a local profile travels as "".
std::string sent_string(const char *s) { return s ? s : ""; }

void expect_key(const IOP_ObjectKey *got, const IOP_ObjectKey *want) {
  ASSERT_NE(got, nullptr) << "the key slot is empty";
  EXPECT_EQ(to_hex(got->_buffer, got->_length), to_hex(want->_buffer, want->_length));
  EXPECT_EQ(got->_maximum, got->_length);
  EXPECT_TRUE(got->_release);
}

void expect_same_component(const IOP_Component_rec *sent, const IOP_Component_rec *got, const IOP_ObjectKey *key) {
  ASSERT_EQ(got->tag, sent->tag);
  switch (sent->tag) {
    case IOP_TAG_CODE_SETS:
      break;
    case IOP_TAG_COMPLETE_OBJECT_KEY:
      expect_key(reinterpret_cast<const IOP_TAG_COMPLETE_OBJECT_KEY_rec *>(got)->object_key, key);
      break;
    case IOP_TAG_SSL_SEC_TRANS: {
      auto *s = reinterpret_cast<const IOP_TAG_SSL_SEC_TRANS_rec *>(sent);
      auto *g = reinterpret_cast<const IOP_TAG_SSL_SEC_TRANS_rec *>(got);
      EXPECT_EQ(g->target_supports, s->target_supports);
      EXPECT_EQ(g->target_requires, s->target_requires);
      EXPECT_EQ(g->port, s->port);
      EXPECT_EQ(g->standard_layout, s->standard_layout);
      break;
    }
    case IOP_TAG_GENERIC_SSL_SEC_TRANS:
      EXPECT_EQ(reinterpret_cast<const IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *>(got)->service,
                sent_string(reinterpret_cast<const IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *>(sent)->service));
      break;
    default: {
      const auto &s = reinterpret_cast<const IOP_UnknownComponent_rec *>(sent)->component_data;
      const auto &g = reinterpret_cast<const IOP_UnknownComponent_rec *>(got)->component_data;
      EXPECT_EQ(to_hex(g._buffer, g._length), to_hex(s._buffer, s._length));
    }
  }
}

void expect_same_components(GSList *sent, GSList *got, const IOP_ObjectKey *key) {
  ASSERT_EQ(g_slist_length(got), g_slist_length(sent));
  int i = 0;
  for (GSList *s = sent, *g = got; s; s = s->next, g = g->next, i++) {
    SCOPED_TRACE("component " + std::to_string(i));
    expect_same_component(static_cast<const IOP_Component_rec *>(s->data),
                          static_cast<const IOP_Component_rec *>(g->data), key);
  }
}

void expect_same_profile(const IOP_Profile_rec *sent, const IOP_Profile_rec *got, const IOP_ObjectKey *key) {
  ASSERT_EQ(got->tag, sent->tag);
  switch (sent->tag) {
    case IOP_TAG_INTERNET_IOP: {
      auto *s = reinterpret_cast<const IOP_TAG_INTERNET_IOP_rec *>(sent);
      auto *g = reinterpret_cast<const IOP_TAG_INTERNET_IOP_rec *>(got);
      EXPECT_EQ(g->iiop_version, s->iiop_version);
      EXPECT_EQ(g->host, sent_string(s->host));
      EXPECT_EQ(g->port, s->port);
      expect_key(g->object_key, key);
      // A 1.0 profile's components too: the ORB's own SSL-only profile is
      // 1.0, its SSL port only in its component.
      expect_same_components(s->components, g->components, key);
      EXPECT_EQ(g->trailing_octets._length, 0u);
      break;
    }
    case IOP_TAG_GENERIC_IOP: {
      auto *s = reinterpret_cast<const IOP_TAG_GENERIC_IOP_rec *>(sent);
      auto *g = reinterpret_cast<const IOP_TAG_GENERIC_IOP_rec *>(got);
      EXPECT_EQ(g->iiop_version, s->iiop_version);
      EXPECT_EQ(g->protocol_name, sent_string(s->protocol_name));
      EXPECT_EQ(g->host, sent_string(s->host));
      EXPECT_EQ(g->service, sent_string(s->service));
      expect_same_components(s->components, g->components, key);
      break;
    }
    case IOP_TAG_BRENK_SPECIFIC: {
      auto *s = reinterpret_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(sent);
      auto *g = reinterpret_cast<const IOP_TAG_BRENK_SPECIFIC_rec *>(got);
      EXPECT_EQ(g->socket_path, sent_string(s->socket_path));
      EXPECT_EQ(g->ip6_port, s->ip6_port);
      expect_key(g->object_key, key);
      break;
    }
    case IOP_TAG_MULTIPLE_COMPONENTS:
      expect_same_components(reinterpret_cast<const IOP_TAG_MULTIPLE_COMPONENTS_rec *>(sent)->components,
                             reinterpret_cast<const IOP_TAG_MULTIPLE_COMPONENTS_rec *>(got)->components, key);
      break;
    default: {
      const auto &s = reinterpret_cast<const IOP_UnknownProfile_rec *>(sent)->profile_data;
      const auto &g = reinterpret_cast<const IOP_UnknownProfile_rec *>(got)->profile_data;
      EXPECT_EQ(to_hex(g._buffer, g._length), to_hex(s._buffer, s._length));
    }
  }
}

void expect_same_profiles(GSList *sent, GSList *got, const IOP_ObjectKey *key) {
  ASSERT_EQ(g_slist_length(got), g_slist_length(sent));
  int i = 0;
  for (GSList *s = sent, *g = got; s; s = s->next, g = g->next, i++) {
    SCOPED_TRACE("profile " + std::to_string(i));
    expect_same_profile(static_cast<const IOP_Profile_rec *>(s->data), static_cast<const IOP_Profile_rec *>(g->data),
                        key);
  }
}

// --- the ORB's own profiles ----------------------------------------------------

struct ServerConfig {
  const char *protocol, *host, *service;
  bool ssl;
};

struct OrbCase {
  const char *name;
  std::vector<ServerConfig> servers;
};

const OrbCase kOrbCases[] = {
    {"no_servers", {}},
    {"ipv4", {{"IPv4", "box", "8080", false}}},
    {"ipv4_ssl_only", {{"IPv4", "box", "8443", true}}},
    {"ipv4_ssl_then_plain", {{"IPv4", "box", "8443", true}, {"IPv4", "other", "8080", false}}},
    {"ipv6_only", {{"IPv6", "::1", "2809", false}}},
    {"ipv6_ssl_only", {{"IPv6", "::1", "2810", true}}},
    {"unix_ssl_only", {{"UNIX", "box", "/tmp/orb-ssl", true}}},
    {"everything",
     {{"IPv4", "box", "8080", false},
      {"IPv6", "::1", "2809", false},
      {"IPv4", "box", "8443", true},
      {"UNIX", "box", "/tmp/orb", false},
      {"IPv6", "::1", "2810", true},
      {"UNIX", "box", "/tmp/orb-ssl", true},
      {"SCTP", "box", "9999", false},
      {"SCTP", "box", "9998", true}}},
};

void PrintTo(const OrbCase &c, std::ostream *os) { *os << c.name; }

class OwnProfiles : public testing::TestWithParam<std::tuple<OrbCase, GIOP_VersionIndex>> {
 protected:
  void SetUp() override {
    const auto &[c, version] = GetParam();
    orb_ = Brenk_ORB_new(version);
    for (const ServerConfig &s : c.servers) Brenk_ORB_add_server(orb_, s.protocol, s.host, s.service, s.ssl);
    // A key with a NUL and a high octet in it.
    const guint8 id[] = {0xde, 0x00, 0xff, 0x41, 0x7f};
    oa_ = Brenk_OAObject_new(id, sizeof id);
    obj_ = Brenk_Object_new(orb_, oa_);
    IOP_generate_profiles(obj_);
    ASSERT_NE(obj_->object_key, nullptr);
    ASSERT_EQ(obj_->profile_list, orb_->local_profiles);
  }
  void TearDown() override {
    Brenk_Object_release(obj_);
    Brenk_OAObject_free(oa_);
    Brenk_ORB_destroy(orb_);
  }
  CORBA_ORB orb_ = nullptr;
  Brenk_OAObject *oa_ = nullptr;
  CORBA_Object obj_ = nullptr;
};

TEST_P(OwnProfiles, StringifiedReferenceReadsBack) {
  char *ior = Brenk_object_to_string(obj_, "IDL:Test/T:1.0");
  char *type_id = nullptr;
  GSList *profiles = nullptr;
  GError *error = nullptr;
  ASSERT_TRUE(Brenk_string_to_object(ior, &type_id, &profiles, &error)) << (error ? error->message : "");
  EXPECT_STREQ(type_id, "IDL:Test/T:1.0");
  expect_same_profiles(obj_->profile_list, profiles, obj_->object_key);

  // The list read back, held by a reference with the same key, writes the
  // same reference again.
  CORBA_Object copy = Brenk_Object_new(nullptr, nullptr);
  copy->object_key = IOP_ObjectKey_copy(obj_->object_key);
  copy->profile_list = profiles;
  char *again = Brenk_object_to_string(copy, "IDL:Test/T:1.0");
  EXPECT_STREQ(again, ior);
  g_free(again);
  Brenk_Object_release(copy);
  g_free(type_id);
  g_free(ior);
}

// The same through a GIOP message: the caller writes the IOR head, the
// writer each profile, and the reader takes it back out in place.
TEST_P(OwnProfiles, MessageReadsBack) {
  SendBuffer *out = giop_send_buffer_new();
  // One octet ahead of the IOR, so the head and every profile need padding.
  const guint8 stray = 0x7e;
  giop_send_buffer_append(out, &stray, 1);
  giop_send_buffer_append_string(out, "IDL:T:1.0");
  guint32 count = g_slist_length(obj_->profile_list);
  giop_send_buffer_append_aligned(out, &count, 4);
  for (GSList *l = obj_->profile_list; l; l = l->next) IOP_profile_marshal(obj_, out, l->data);
  const Octets octets = octets_of(out);
  giop_send_buffer_free(out);

  RecvBuffer *in = recv_buffer(octets, G_BYTE_ORDER == G_LITTLE_ENDIAN);
  const guint8 *body = in->read_pos;
  in->read_pos += 1;
  char *type_id = nullptr;
  GSList *profiles = nullptr;
  ASSERT_FALSE(Brenk_demarshal_IOR(orb_, in, &type_id, &profiles));
  // The stray octet, 3 padding octets and the length come before it.
  EXPECT_EQ(reinterpret_cast<const guint8 *>(type_id), body + 8);
  EXPECT_STREQ(type_id, "IDL:T:1.0");
  EXPECT_EQ(in->read_pos, in->read_end);
  expect_same_profiles(obj_->profile_list, profiles, obj_->object_key);
  IOP_delete_profiles(orb_, &profiles);
  giop_recv_buffer_unuse(in);
}

INSTANTIATE_TEST_SUITE_P(Wire, OwnProfiles,
                         testing::Combine(testing::ValuesIn(kOrbCases),
                                          testing::Values(GIOP_1_0, GIOP_1_1, GIOP_1_2)),
                         [](const auto &i) {
                           return std::string(std::get<0>(i.param).name) + "_giop_1_" +
                                  std::to_string(int(std::get<1>(i.param)));
                         });

// --- read, copy, write: the octets that arrived go out again -------------------

// Each fixture is one IOR (type id "T", a key of one octet 07 in every key
// slot) in a little-endian and a big-endian message. Read in either order,
// harvested, copied and written on this little-endian host, the copy and the
// list read both give the little-endian rendering again.

// Three profiles: an unknown one whose octets begin with a byte-order octet
// naming big-endian; an IIOP profile holding unknown components (one whose
// first octet names big-endian, an empty one, and one whose tag is one more
// than the generic SSL tag); a multiple-components profile holding an
// unknown component. Both renderings hold the same raw octets.
const char kUnknownsLittle[] =
    "02000000 5400 0000 03000000"
    " 44332211 06000000 000000000aff 0000"
    " 00000000 39000000 01 0102 00 02000000 6800 0100 03000000 aabbcc 00"
    " 03000000 07000000 03000000 000102 00 08000000 00000000 01584c4b 05000000 01aabbccdd 000000"
    " 01000000 12000000 01 000000 01000000 03000000 02000000 0102";
const char kUnknownsBig[] =
    "00000002 5400 0000 00000003"
    " 11223344 00000006 000000000aff 0000"
    " 00000000 00000039 00 0102 00 00000002 6800 0001 00000003 aabbcc 00"
    " 00000003 00000007 00000003 000102 00 00000008 00000000 4b4c5801 00000005 01aabbccdd 000000"
    " 00000001 00000012 00 000000 00000001 00000003 00000002 0102";

// An SSL component in the standard 8-octet layout (port 4433) stays 8
// octets: a strict standard reader would take port 0 out of the module's.
const char kSslStandardLittle[] =
    "02000000 5400 0000 01000000"
    " 00000000 28000000 01 0102 00 02000000 6800 0100 01000000 07 000000"
    " 01000000 14000000 08000000 01 00 0600 0600 5111";
const char kSslStandardBig[] =
    "00000002 5400 0000 00000001"
    " 00000000 00000028 00 0102 00 00000002 6800 0001 00000001 07 000000"
    " 00000001 00000014 00000008 00 00 0006 0006 1151";

// The module's own 14-octet layout stays 14 octets.
const char kSslModuleLittle[] =
    "02000000 5400 0000 01000000"
    " 00000000 2e000000 01 0102 00 02000000 6800 0100 01000000 07 000000"
    " 01000000 14000000 0e000000 01 000000 06000000 06000000 5111";
const char kSslModuleBig[] =
    "00000002 5400 0000 00000001"
    " 00000000 0000002e 00 0102 00 00000002 6800 0001 00000001 07 000000"
    " 00000001 00000014 0000000e 00 000000 00000006 00000006 1151";

// The ORB's own reference for an IPv4 server with SSL only (port 443): an
// IIOP 1.0 profile of port 0, whose SSL port is only in its component, and
// the multiple-components profile.
const char kOwnSslOnlyLittle[] =
    "02000000 5400 0000 02000000"
    " 00000000 32000000 01 0100 00 04000000 626f7800 0000 0000 01000000 07 000000"
    " 01000000 14000000 0e000000 01 000000 06000000 06000000 bb01 0000"
    " 01000000 30000000 01 000000 02000000 05000000 01000000 07 000000"
    " 01000000 14000000 01 000000 01000105 00000000 09010100 00000000";
const char kOwnSslOnlyBig[] =
    "00000002 5400 0000 00000002"
    " 00000000 00000032 00 0100 00 00000004 626f7800 0000 0000 00000001 07 000000"
    " 00000001 00000014 0000000e 00 000000 00000006 00000006 01bb 0000"
    " 00000001 00000030 00 000000 00000002 00000005 00000001 07 000000"
    " 00000001 00000014 00 000000 05010001 00000000 00010109 00000000";

// A 1.0 profile with octets behind its key that are no component list in
// either byte order (a count of 2, or of 0x02000000, and two octets): they
// go back as they came, and so does the profile's byte order, in which
// alone they mean what they meant; the rest of the reference is written in
// the host's.
const char kTailLittle[] =
    "02000000 5400 0000 01000000"
    " 00000000 16000000 01 0100 00 02000000 6800 0100 00000000 00000002 abcd";
const char kTailBig[] =
    "00000002 5400 0000 00000001"
    " 00000000 00000016 00 0100 00 00000002 6800 0001 00000000 00000002 abcd";
const char kTailFromBig[] =
    "02000000 5400 0000 01000000"
    " 00000000 16000000 00 0100 00 00000002 6800 0001 00000000 00000002 abcd";

// The same behind a key of one octet: the kept octets begin with the three
// a list reader takes for padding, and the key goes back in their order.
const char kKeyTailLittle[] =
    "02000000 5400 0000 01000000"
    " 00000000 1a000000 01 0100 00 02000000 6800 0100 01000000 07 000000 00000002 abcd";
const char kKeyTailBig[] =
    "00000002 5400 0000 00000001"
    " 00000000 0000001a 00 0100 00 00000002 6800 0001 00000001 07 000000 00000002 abcd";
const char kKeyTailFromBig[] =
    "02000000 5400 0000 01000000"
    " 00000000 1a000000 00 0100 00 00000002 6800 0001 00000001 07 000000 00000002 abcd";

// A 1.0 profile with an empty component list behind its key keeps it; one
// that ends at its key, as other ORBs write it, still ends there.
const char kEmptyListLittle[] =
    "02000000 5400 0000 01000000"
    " 00000000 18000000 01 0100 00 02000000 6800 0100 01000000 07 000000 00000000";
const char kEmptyListBig[] =
    "00000002 5400 0000 00000001"
    " 00000000 00000018 00 0100 00 00000002 6800 0001 00000001 07 000000 00000000";
const char kEndsAtKeyLittle[] =
    "02000000 5400 0000 01000000"
    " 00000000 11000000 01 0100 00 02000000 6800 0100 01000000 07";
const char kEndsAtKeyBig[] =
    "00000002 5400 0000 00000001"
    " 00000000 00000011 00 0100 00 00000002 6800 0001 00000001 07";

struct KeepCase {
  const char *name;
  const char *little, *big;
  const char *from_big = nullptr;  // written from the big-endian form; nullptr: little
};

const KeepCase kKeepCases[] = {
    {"unknown_kinds", kUnknownsLittle, kUnknownsBig},
    {"ssl_standard_layout", kSslStandardLittle, kSslStandardBig},
    {"ssl_module_layout", kSslModuleLittle, kSslModuleBig},
    {"own_ssl_only_iiop_1_0", kOwnSslOnlyLittle, kOwnSslOnlyBig},
    {"iiop_1_0_octets_behind_key", kTailLittle, kTailBig, kTailFromBig},
    {"iiop_1_0_octets_behind_a_key", kKeyTailLittle, kKeyTailBig, kKeyTailFromBig},
    {"iiop_1_0_empty_list_behind_key", kEmptyListLittle, kEmptyListBig},
    {"iiop_1_0_ends_at_key", kEndsAtKeyLittle, kEndsAtKeyBig},
};

Octets write_ior(CORBA_Object obj, const char *type_id) {
  SendBuffer *out = giop_send_buffer_new();
  Brenk_IOR_marshal(out, obj, type_id);
  Octets octets = octets_of(out);
  giop_send_buffer_free(out);
  return octets;
}

void PrintTo(const KeepCase &c, std::ostream *os) { *os << c.name; }

class KeepOctets : public testing::TestWithParam<std::tuple<KeepCase, bool>> {};

TEST_P(KeepOctets, ReadCopyWriteGivesThemBack) {
  ASSERT_EQ(G_BYTE_ORDER, G_LITTLE_ENDIAN) << "the expected octets are little-endian";
  const auto &[c, little_endian] = GetParam();
  RecvBuffer *in = recv_buffer(hex(little_endian ? c.little : c.big), little_endian);
  char *type_id = nullptr;
  GSList *profiles = nullptr;
  ASSERT_FALSE(Brenk_demarshal_IOR(nullptr, in, &type_id, &profiles));

  // The keys come from the reference: give it the one read.
  CORBA_Object obj = Brenk_Object_new(nullptr, nullptr);
  obj->profile_list = profiles;
  obj->object_key = IOP_profiles_sync_objkey(profiles);
  CORBA_Object copy = Brenk_Object_new(nullptr, nullptr);
  copy->profile_list = IOP_profiles_copy(profiles);
  copy->object_key = IOP_ObjectKey_copy(obj->object_key);
  // Released first: the copy shares nothing with it.
  const Octets read_back = write_ior(obj, type_id);
  giop_recv_buffer_unuse(in);
  Brenk_Object_release(obj);

  const char *want = little_endian || !c.from_big ? c.little : c.from_big;
  EXPECT_EQ(to_hex(read_back), to_hex(hex(want)));
  EXPECT_EQ(to_hex(write_ior(copy, "T")), to_hex(hex(want)));
  Brenk_Object_release(copy);
}

INSTANTIATE_TEST_SUITE_P(Wire, KeepOctets, testing::Combine(testing::ValuesIn(kKeepCases), testing::Bool()),
                         [](const auto &i) {
                           return std::string(std::get<0>(i.param).name) +
                                  (std::get<1>(i.param) ? "_little_endian" : "_big_endian");
                         });

// The fixture above is what the ORB itself writes for that server.
TEST(KeepOctetsFixture, IsTheOrbsOwnSslOnlyReference) {
  ASSERT_EQ(G_BYTE_ORDER, G_LITTLE_ENDIAN) << "the expected octets are little-endian";
  CORBA_ORB orb = Brenk_ORB_new(GIOP_1_2);
  Brenk_ORB_add_server(orb, "IPv4", "box", "443", TRUE);
  const guint8 id[] = {0x07};
  Brenk_OAObject *oa = Brenk_OAObject_new(id, sizeof id);
  CORBA_Object obj = Brenk_Object_new(orb, oa);
  IOP_generate_profiles(obj);
  EXPECT_EQ(to_hex(write_ior(obj, "T")), to_hex(hex(kOwnSslOnlyLittle)));
  Brenk_Object_release(obj);
  Brenk_OAObject_free(oa);
  Brenk_ORB_destroy(orb);
}

}  // namespace
