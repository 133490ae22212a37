// Profile equality and hashing, as the reference code uses them to find a
// reference it already knows: equal profiles must fold in the same hash.
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "iop/iop-internal.h"
#include "support/log-capture.h"
#include "support/octets.h"

namespace {

template <typename T>
IOP_Profile_rec *head(T *rec) {
  return reinterpret_cast<IOP_Profile_rec *>(rec);
}

IOP_Profile_rec *iiop(const char *host, guint16 port, GIOP_VersionIndex version = GIOP_1_2,
                      IOP_ObjectKey *key = nullptr) {
  auto *p = g_new0(IOP_TAG_INTERNET_IOP_rec, 1);
  p->tag = IOP_TAG_INTERNET_IOP;
  p->iiop_version = version;
  p->host = g_strdup(host);
  p->port = port;
  p->object_key = key;
  return head(p);
}

IOP_Component_rec *ssl_component(guint16 port) {
  auto *c = g_new0(IOP_TAG_SSL_SEC_TRANS_rec, 1);
  c->tag = IOP_TAG_SSL_SEC_TRANS;
  c->target_supports = c->target_requires = 6;
  c->port = port;
  return reinterpret_cast<IOP_Component_rec *>(c);
}

IOP_Component_rec *code_sets_component() {
  auto *c = g_new0(IOP_TAG_CODE_SETS_rec, 1);
  c->tag = IOP_TAG_CODE_SETS;
  return reinterpret_cast<IOP_Component_rec *>(c);
}

IOP_Profile_rec *with_ssl(IOP_Profile_rec *p) {
  auto *rec = reinterpret_cast<IOP_TAG_INTERNET_IOP_rec *>(p);
  rec->components = g_slist_append(rec->components, ssl_component(3000));
  return p;
}

IOP_Profile_rec *generic(const char *proto, const char *host, const char *service,
                         GIOP_VersionIndex version = GIOP_1_2) {
  auto *p = g_new0(IOP_TAG_GENERIC_IOP_rec, 1);
  p->tag = IOP_TAG_GENERIC_IOP;
  p->iiop_version = version;
  p->protocol_name = g_strdup(proto);
  p->host = g_strdup(host);
  p->service = g_strdup(service);
  return head(p);
}

IOP_Profile_rec *vendor(const char *path, guint16 ip6_port, IOP_ObjectKey *key = nullptr) {
  auto *p = g_new0(IOP_TAG_BRENK_SPECIFIC_rec, 1);
  p->tag = IOP_TAG_BRENK_SPECIFIC;
  p->socket_path = g_strdup(path);
  p->ip6_port = ip6_port;
  p->object_key = key;
  return head(p);
}

IOP_Profile_rec *multi(int n_components = 2) {
  auto *p = g_new0(IOP_TAG_MULTIPLE_COMPONENTS_rec, 1);
  p->tag = IOP_TAG_MULTIPLE_COMPONENTS;
  for (int i = 0; i < n_components; i++) p->components = g_slist_append(p->components, code_sets_component());
  return head(p);
}

IOP_Profile_rec *unknown(guint32 tag, const Octets &octets) {
  auto *p = g_new0(IOP_UnknownProfile_rec, 1);
  p->tag = tag;
  p->profile_data._maximum = p->profile_data._length = guint32(octets.size());
  p->profile_data._buffer = static_cast<guint8 *>(g_memdup2(octets.data(), octets.size()));
  return head(p);
}

struct RefRelease {
  void operator()(CORBA_Object o) const { Brenk_Object_release(o); }
};
using Ref = std::unique_ptr<CORBA_Object_type, RefRelease>;

// A received reference owning these profiles, in this order.
Ref ref(std::initializer_list<IOP_Profile_rec *> profiles) {
  Ref r(Brenk_Object_new(nullptr, nullptr));
  for (IOP_Profile_rec *p : profiles) r->profile_list = g_slist_append(r->profile_list, p);
  return r;
}

IOP_Profile_rec *first(const Ref &r) { return static_cast<IOP_Profile_rec *>(r->profile_list->data); }

guint32 fold(gconstpointer profile, guint32 seed = 0) {
  IOP_profile_hash(profile, &seed);
  return seed;
}

struct PairCase {
  const char *name;
  IOP_Profile_rec *(*a)();
  IOP_Profile_rec *(*b)();
  // Whether each reference's list also holds a multiple-components profile
  // (behind the compared one, not at the head).
  bool multi_a, multi_b;
  gboolean equal;
};

const PairCase kPairCases[] = {
    {"iiop_version_and_components_ignored", [] { return iiop("h", 2809, GIOP_1_0); },
     [] { return with_ssl(iiop("h", 2809, GIOP_1_2)); }, false, false, TRUE},
    {"iiop_port_differs", [] { return iiop("h", 2809); }, [] { return iiop("h", 2810); }, true, true, FALSE},
    {"iiop_host_differs", [] { return iiop("h", 2809); }, [] { return iiop("g", 2809); }, true, true, FALSE},

    // Generic profiles compare only when a multiple-components profile
    // stands on at least one side.
    {"generic_needs_multi", [] { return generic("IPv6", "h", "2809"); }, [] { return generic("IPv6", "h", "2809"); },
     false, false, FALSE},
    {"generic_multi_first_side", [] { return generic("IPv6", "h", "2809"); },
     [] { return generic("IPv6", "h", "2809"); }, true, false, TRUE},
    {"generic_multi_second_side", [] { return generic("IPv6", "h", "2809"); },
     [] { return generic("IPv6", "h", "2809"); }, false, true, TRUE},
    {"generic_version_ignored", [] { return generic("UNIX", "h", "/s", GIOP_1_0); },
     [] { return generic("UNIX", "h", "/s", GIOP_1_2); }, true, true, TRUE},
    {"generic_protocol_differs", [] { return generic("IPv6", "h", "2809"); },
     [] { return generic("SCTP", "h", "2809"); }, true, true, FALSE},
    {"generic_host_differs", [] { return generic("IPv6", "h", "2809"); }, [] { return generic("IPv6", "g", "2809"); },
     true, true, FALSE},
    {"generic_service_differs", [] { return generic("IPv6", "h", "2809"); },
     [] { return generic("IPv6", "h", "2810"); }, true, true, FALSE},
    // An absent service is the empty one, as it is written.
    {"generic_absent_service_is_empty", [] { return generic("SCTP", "h", nullptr); },
     [] { return generic("SCTP", "h", ""); }, true, true, TRUE},
    {"generic_absent_service_both", [] { return generic("SCTP", "h", nullptr); },
     [] { return generic("SCTP", "h", nullptr); }, true, true, TRUE},
    {"generic_absent_against_present", [] { return generic("SCTP", "h", nullptr); },
     [] { return generic("SCTP", "h", "9"); }, true, true, FALSE},

    {"vendor_same", [] { return vendor("/s", 9); }, [] { return vendor("/s", 9); }, false, false, TRUE},
    {"vendor_ip6_port_differs", [] { return vendor("/s", 9); }, [] { return vendor("/s", 10); }, false, false, FALSE},
    {"vendor_path_differs", [] { return vendor("/s", 9); }, [] { return vendor("/t", 9); }, false, false, FALSE},
    {"vendor_absent_path_is_empty", [] { return vendor(nullptr, 9); }, [] { return vendor("", 9); }, false, false,
     TRUE},
    {"vendor_absent_path_both", [] { return vendor(nullptr, 9); }, [] { return vendor(nullptr, 9); }, false, false,
     TRUE},
    {"vendor_absent_against_present", [] { return vendor(nullptr, 9); }, [] { return vendor("/s", 9); }, false,
     false, FALSE},

    // Different tags never compare, and never warn, whatever the kinds.
    {"iiop_against_generic", [] { return iiop("h", 2809); }, [] { return generic("IPv4", "h", "2809"); }, true, true,
     FALSE},
    {"iiop_against_multi", [] { return iiop("h", 2809); }, [] { return multi(); }, false, false, FALSE},
    {"vendor_against_unknown", [] { return vendor("/s", 9); }, [] { return unknown(0x1234, {0, 1}); }, false,
     false, FALSE},
    {"unknown_tags_differ", [] { return unknown(0x1234, {0, 1}); }, [] { return unknown(0x1235, {0, 1}); }, false,
     false, FALSE},
};

class ProfileEqual : public testing::TestWithParam<PairCase> {};

TEST_P(ProfileEqual, ByTag) {
  const PairCase &c = GetParam();
  IOP_Profile_rec *a = c.a(), *b = c.b();
  Ref ra = c.multi_a ? ref({a, multi()}) : ref({a});
  Ref rb = c.multi_b ? ref({b, multi()}) : ref({b});
  LogCapture log;
  EXPECT_EQ(IOP_profile_equal(ra.get(), rb.get(), a, b), c.equal);
  EXPECT_EQ(IOP_profile_equal(rb.get(), ra.get(), b, a), c.equal);
  EXPECT_TRUE(log.messages().empty());
  // What the reference code finds equal it must also find in one bucket.
  if (c.equal) {
    EXPECT_EQ(fold(a), fold(b));
  }
}

INSTANTIATE_TEST_SUITE_P(Compare, ProfileEqual, testing::ValuesIn(kPairCases),
                         [](const auto &i) { return std::string(i.param.name); });

// Not even identical unknown profiles compare, and every attempt says so.
TEST(ProfileEqualWarnings, UnknownTagWarnsOnEveryCall) {
  IOP_Profile_rec *a = unknown(0x1234, {0, 1, 2}), *b = unknown(0x1234, {0, 1, 2});
  Ref ra = ref({a, multi()}), rb = ref({b, multi()});
  LogCapture log;
  EXPECT_EQ(IOP_profile_equal(ra.get(), rb.get(), a, b), FALSE);
  EXPECT_EQ(IOP_profile_equal(ra.get(), ra.get(), a, a), FALSE);
  EXPECT_EQ(log.warnings(),
            (std::vector<std::string>{"No IOP_Profile_match for component", "No IOP_Profile_match for component"}));
  EXPECT_EQ(log.messages().size(), 2u);
}

// Compares multiple-components profiles three times and exits 0 when all
// three are unequal and the warning came exactly once.
[[noreturn]] void compare_multiple_components_and_exit() {
  IOP_Profile_rec *a = multi(), *b = multi(1);
  Ref ra = ref({a}), rb = ref({b});
  LogCapture log;
  bool all_false = IOP_profile_equal(ra.get(), rb.get(), a, b) == FALSE &&
                   IOP_profile_equal(ra.get(), ra.get(), a, a) == FALSE &&
                   IOP_profile_equal(rb.get(), ra.get(), b, a) == FALSE;
  for (const auto &m : log.messages()) fprintf(stderr, "logged: %s\n", m.text.c_str());
  bool once = log.warnings() == std::vector<std::string>{"IOP_profile_equal: no multiple components support"} &&
              log.messages().size() == 1;
  fflush(stderr);
  _exit(all_false && once ? 0 : 1);
}

// The counter behind this warning lives as long as the process, so the case
// runs in a process of its own (re-executed, not forked from one that may
// have compared such profiles already), where the first call is the first.
TEST(ProfileEqualDeathTest, MultipleComponentsWarnOncePerProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(compare_multiple_components_and_exit(), testing::ExitedWithCode(0),
              "logged: IOP_profile_equal: no multiple components support");
}

// A profile that still holds its key has not been harvested: comparing it
// is a caller's fault, whichever side it is on.
TEST(ProfileEqualDeathTest, UnharvestedProfilesStop) {
  const char kIiop[] =
      "file iop-profiles: line [0-9]+ \\(IOP_profile_equal\\): assertion failed: "
      "\\(!iiop1->object_key && !iiop2->object_key\\)";
  const char kVendor[] =
      "file iop-profiles: line [0-9]+ \\(IOP_profile_equal\\): assertion failed: "
      "\\(!os1->object_key && !os2->object_key\\)";
  {
    IOP_Profile_rec *keyed = iiop("h", 2809, GIOP_1_2, make_key({1})), *plain = iiop("h", 2809);
    Ref rk = ref({keyed}), rp = ref({plain});
    EXPECT_DEATH(IOP_profile_equal(rk.get(), rp.get(), keyed, plain), kIiop);
    EXPECT_DEATH(IOP_profile_equal(rp.get(), rk.get(), plain, keyed), kIiop);
  }
  {
    IOP_Profile_rec *keyed = vendor("/s", 9, make_key({1})), *plain = vendor("/s", 9);
    Ref rk = ref({keyed}), rp = ref({plain});
    EXPECT_DEATH(IOP_profile_equal(rk.get(), rp.get(), keyed, plain), kVendor);
    EXPECT_DEATH(IOP_profile_equal(rp.get(), rk.get(), plain, keyed), kVendor);
  }
}

TEST(ProfileLookup, MultipleComponentsAnywhereOnTheList) {
  IOP_Profile_rec *m = multi();
  Ref r = ref({iiop("h", 1), vendor("/s", 0), m, multi()});
  EXPECT_EQ(head(IOP_get_mci(r->profile_list)), m);
  Ref none = ref({iiop("h", 1), unknown(IOP_TAG_MULTIPLE_COMPONENTS + 1, {})});
  EXPECT_EQ(IOP_get_mci(none->profile_list), nullptr);
  EXPECT_EQ(IOP_get_mci(nullptr), nullptr);
}

// The look-up for a multiple-components profile is remembered for long
// lists, so that comparing two references profile by profile walks each
// list once. Every answer must still be the one for the list at hand:
// several lists in turn, short and long, and lists released and made again,
// which the allocator may place at the addresses of the ones before.
constexpr int kPad = 40;  // IIOP profiles ahead of the compared one: a long list

// The compared profile, then a multiple-components profile or an empty
// unknown one, behind kPad IIOP profiles: lists of one shape either way, so
// that one made where another was released may take its cells' places.
Ref long_ref(IOP_Profile_rec *compared, bool with_multi) {
  Ref r = ref({compared, with_multi ? multi(0) : unknown(99, {})});
  for (int i = 0; i < kPad; i++) r->profile_list = g_slist_prepend(r->profile_list, iiop("pad", guint16(i)));
  return r;
}

TEST(ProfileLookup, EachListGivesItsOwnAnswer) {
  IOP_Profile_rec *a = generic("IPv6", "h", "1"), *b = generic("IPv6", "h", "1"), *c = generic("IPv6", "h", "1");
  IOP_Profile_rec *d = generic("IPv6", "h", "1");
  Ref with = long_ref(a, true), plain = long_ref(b, false), other = long_ref(c, false), short_with = ref({d, multi()});
  LogCapture log;
  for (int round = 0; round < 2; round++) {
    EXPECT_TRUE(IOP_profile_equal(with.get(), plain.get(), a, b));
    EXPECT_FALSE(IOP_profile_equal(plain.get(), other.get(), b, c));
    EXPECT_TRUE(IOP_profile_equal(other.get(), with.get(), c, a));
    EXPECT_FALSE(IOP_profile_equal(other.get(), plain.get(), c, b));
    EXPECT_FALSE(IOP_profile_equal(plain.get(), plain.get(), b, b));
    EXPECT_TRUE(IOP_profile_equal(with.get(), with.get(), a, a));
    EXPECT_TRUE(IOP_profile_equal(plain.get(), short_with.get(), b, d));
    EXPECT_FALSE(IOP_profile_equal(other.get(), plain.get(), c, b));
  }
  for (int i = 0; i < 64; i++) {
    const bool has_multi = (i * 7) % 3 == 0;
    IOP_Profile_rec *x = generic("IPv6", "h", "1");
    Ref r = long_ref(x, has_multi);
    EXPECT_EQ(IOP_profile_equal(r.get(), plain.get(), x, b), gboolean(has_multi)) << i;
    EXPECT_EQ(IOP_profile_equal(plain.get(), r.get(), b, x), gboolean(has_multi)) << i;
  }
  // A list read, then another read in its place, through the module.
  const Octets pad = hex("00000000 14000000 01 0102 00 02000000 6800 0100 00000000 00000000");
  const Octets compared =
      hex("00584c4b 20000000 01 0102 00 02000000 7000 0000 02000000 6800 0000 02000000 3100 0000 00000000");
  const Octets multiple = hex("01000000 08000000 01 000000 00000000");
  IOP_Profile_rec *p = generic("p", "h", "1");
  Ref mine = long_ref(p, false);
  for (int i = 0; i < 16; i++) {
    const bool has_multi = i % 2 == 1;
    const guint8 count = guint8(kPad + 1 + (has_multi ? 1 : 0));
    Octets body = hex("02000000 5400 0000");
    body.insert(body.end(), {count, 0, 0, 0});
    for (int k = 0; k < kPad; k++) body.insert(body.end(), pad.begin(), pad.end());
    body.insert(body.end(), compared.begin(), compared.end());
    if (has_multi) body.insert(body.end(), multiple.begin(), multiple.end());
    RecvBuffer *buf = recv_buffer(body, true);
    Ref r(Brenk_Object_new(nullptr, nullptr));
    ASSERT_FALSE(Brenk_demarshal_IOR(nullptr, buf, nullptr, &r->profile_list));
    giop_recv_buffer_unuse(buf);
    r->object_key = IOP_profiles_sync_objkey(r->profile_list);
    auto *g = static_cast<IOP_Profile_rec *>(g_slist_nth_data(r->profile_list, kPad));
    EXPECT_EQ(IOP_profile_equal(r.get(), mine.get(), g, p), gboolean(has_multi)) << i;
    EXPECT_EQ(IOP_profile_equal(mine.get(), r.get(), p, g), gboolean(has_multi)) << i;
  }
  EXPECT_TRUE(log.messages().empty());
}

// What is remembered about a list lasts until some list is released through
// the module: then its cells may belong to another list. Shown here by
// giving a remembered list a multiple-components profile by hand after the
// release of another one (a caller may not change a list it compares; this
// only makes the voiding visible).
TEST(ProfileLookup, AReleaseVoidsWhatIsRemembered) {
  IOP_Profile_rec *a = generic("IPv6", "h", "1"), *b = generic("IPv6", "h", "1");
  Ref ra = long_ref(a, false), rb = long_ref(b, false);
  EXPECT_FALSE(IOP_profile_equal(ra.get(), rb.get(), a, b));
  { Ref released = long_ref(generic("IPv6", "h", "1"), false); }
  ra->profile_list = g_slist_append(ra->profile_list, multi(0));
  EXPECT_TRUE(IOP_profile_equal(ra.get(), rb.get(), a, b));
  EXPECT_TRUE(IOP_profile_equal(rb.get(), ra.get(), b, a));
}

struct HashCase {
  const char *name;
  IOP_Profile_rec *(*make)();
  guint32 (*value)();  // what the profile XORs into the accumulator
};

const HashCase kHashCases[] = {
    // Tag 0 adds nothing; the port counts as unsigned.
    {"iiop", [] { return with_ssl(iiop("h", 65535)); }, [] { return g_str_hash("h") ^ 65535u; }},
    {"generic", [] { return generic("IPv6", "h", "2809"); },
     [] { return IOP_TAG_GENERIC_IOP ^ g_str_hash("IPv6") ^ g_str_hash("h") ^ g_str_hash("2809"); }},
    {"generic_absent_service", [] { return generic("SCTP", "h", nullptr); },
     [] { return IOP_TAG_GENERIC_IOP ^ g_str_hash("SCTP") ^ g_str_hash("h") ^ g_str_hash(""); }},
    {"vendor_port_not_hashed", [] { return vendor("/s", 9); },
     [] { return IOP_TAG_BRENK_SPECIFIC ^ g_str_hash("/s"); }},
    {"vendor_absent_path", [] { return vendor(nullptr, 9); }, [] { return IOP_TAG_BRENK_SPECIFIC ^ g_str_hash(""); }},
    // The number of components, not what they hold.
    {"multi_counts_components", [] { return multi(3); }, [] { return IOP_TAG_MULTIPLE_COMPONENTS ^ 3u; }},
    {"unknown_octets", [] { return unknown(0x1234, {0x41, 0x80, 0xff}); }, [] { return 0x1234u ^ 58496u; }},
    {"unknown_empty", [] { return unknown(0x1234, {}); }, [] { return 0x1234u; }},
};

class ProfileHash : public testing::TestWithParam<HashCase> {};

// From a seed that is not 0, so that an assignment cannot pass for an XOR;
// a second fold of the same profile restores the seed.
TEST_P(ProfileHash, XorsInItsFields) {
  const HashCase &c = GetParam();
  Ref r = ref({c.make()});
  const guint32 seed = 0x5a5a1234u;
  guint32 acc = seed;
  IOP_profile_hash(first(r), &acc);
  EXPECT_EQ(acc, seed ^ c.value());
  IOP_profile_hash(first(r), &acc);
  EXPECT_EQ(acc, seed);
}

INSTANTIATE_TEST_SUITE_P(Compare, ProfileHash, testing::ValuesIn(kHashCases),
                         [](const auto &i) { return std::string(i.param.name); });

TEST(ProfileHashFold, OrderFree) {
  Ref r = ref({iiop("h", 2809), generic("IPv6", "h", "2809"), vendor("/s", 9), multi(), unknown(0x1234, {7})});
  guint32 forward = 0, backward = 0;
  for (GSList *l = r->profile_list; l; l = l->next) IOP_profile_hash(l->data, &forward);
  GSList *reversed = g_slist_reverse(g_slist_copy(r->profile_list));
  for (GSList *l = reversed; l; l = l->next) IOP_profile_hash(l->data, &backward);
  g_slist_free(reversed);
  EXPECT_EQ(forward, backward);
  EXPECT_NE(forward, 0u);
}

}  // namespace
