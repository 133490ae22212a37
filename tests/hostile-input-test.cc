// Crafted references against the weak points of a reference reader: counts
// and lengths that promise more than the input holds. Each case is read in
// both byte orders; each must fail (or succeed) while allocating no more than
// a small multiple of the input's length, so that no count from the wire
// sizes an allocation before its octets have been seen.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include <malloc.h>

#include <gtest/gtest.h>

#include "iop/iop-profiles.h"
#include "support/cdr-writer.h"
#include "support/log-capture.h"

using iop_fuzz::Bytes;
using iop_fuzz::Cdr;

// --- allocation accounting ---------------------------------------------------
// Outside the sanitizer build the process's malloc is wrapped here, counting
// the blocks and the octets asked for while a read runs. The sanitizers bring
// their own allocator, so that build checks the results only.
#if defined(__SANITIZE_ADDRESS__)
#define HOSTILE_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOSTILE_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef HOSTILE_COUNTS_ALLOCATIONS
#define HOSTILE_COUNTS_ALLOCATIONS 1
#endif

namespace {
std::atomic<bool> g_counting{false};
std::atomic<size_t> g_blocks{0};
std::atomic<size_t> g_octets{0};

#if HOSTILE_COUNTS_ALLOCATIONS
void count(size_t n) {
  if (g_counting.load(std::memory_order_relaxed)) {
    g_blocks.fetch_add(1, std::memory_order_relaxed);
    g_octets.fetch_add(n, std::memory_order_relaxed);
  }
}
#endif
}  // namespace

#if HOSTILE_COUNTS_ALLOCATIONS
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void __libc_free(void *);

void *malloc(size_t n) {
  count(n);
  return __libc_malloc(n);
}
void *calloc(size_t k, size_t n) {
  count(k * n);
  return __libc_calloc(k, n);
}
void *realloc(void *p, size_t n) {
  count(n);
  return __libc_realloc(p, n);
}
void free(void *p) { __libc_free(p); }
void *memalign(size_t a, size_t n) {
  count(n);
  return __libc_memalign(a, n);
}
void *aligned_alloc(size_t a, size_t n) { return memalign(a, n); }
int posix_memalign(void **out, size_t a, size_t n) {
  *out = memalign(a, n);
  return *out ? 0 : ENOMEM;
}
}
#endif

namespace {

struct Usage {
  size_t blocks = 0;
  size_t octets = 0;
};

// A reference read from a message body of the given order, with everything
// it decodes released again.
bool read_ior(const Bytes &body, bool le, Usage *usage) {
  RecvBuffer *buf = giop_recv_buffer_new(body.data(), body.size(), le);
  GSList *profiles = nullptr;
  g_blocks = 0;
  g_octets = 0;
  g_counting = true;
  gboolean failed = Brenk_demarshal_IOR(nullptr, buf, nullptr, &profiles);
  g_counting = false;
  usage->blocks = g_blocks;
  usage->octets = g_octets;
  IOP_delete_profiles(nullptr, &profiles);
  giop_recv_buffer_unuse(buf);
  return !failed;
}

using Build = std::function<void(Cdr &)>;

struct HostileCase {
  const char *name;
  Build build;  // writes the whole body, head included, in c's order
  bool ok;
};

constexpr guint32 kMax = 0xffffffffu;
const Bytes kKey = {1, 2, 3, 4};

Cdr &head(Cdr &c, guint32 count) { return c.string("IDL:A:1.0").ulong(count); }

// An IIOP 1.2 profile whose body is given by `rest` after host, port and key.
void iiop_with(Cdr &c, const std::function<void(Cdr &)> &rest) {
  Cdr b = iop_fuzz::iiop_body(c.little_endian(), 2, "h", 1, kKey);
  rest(b);
  c.ulong(IOP_TAG_INTERNET_IOP).encaps(b);
}

// A profile list of one multiple-components profile with n unknown
// components of length 0; the count claims `claimed` of them.
void empty_components(Cdr &c, guint32 n, guint32 claimed) {
  head(c, 1);
  Cdr b(c.little_endian(), true);
  b.ulong(claimed);
  for (guint32 i = 0; i < n; i++) b.ulong(77).ulong(0);
  c.ulong(IOP_TAG_MULTIPLE_COMPONENTS).encaps(b);
}

const HostileCase kCases[] = {
    {"plain_reference", [](Cdr &c) { head(c, 1), iiop_with(c, [](Cdr &b) { b.ulong(0); }); }, true},
    {"type_id_length_max", [](Cdr &c) { c.ulong(kMax).octets(Bytes(12, 'a')); }, false},
    {"profile_count_max", [](Cdr &c) { head(c, kMax).octets(Bytes(12, 0)); }, false},
    {"profile_count_max_of_empty_unknown_profiles",
     [](Cdr &c) {
       head(c, kMax);
       for (int i = 0; i < 3; i++) c.ulong(99).ulong(0);
     },
     false},
    {"component_count_max", [](Cdr &c) { head(c, 1), iiop_with(c, [](Cdr &b) { b.ulong(kMax).octets(Bytes(12, 0)); }); },
     false},
    {"component_count_max_in_multiple_components",
     [](Cdr &c) {
       head(c, 1);
       Cdr b(c.little_endian(), true);
       b.ulong(kMax).octets(Bytes(12, 0));
       c.ulong(IOP_TAG_MULTIPLE_COMPONENTS).encaps(b);
     },
     false},
    {"conversion_code_set_count_max",
     [](Cdr &c) {
       head(c, 1), iiop_with(c, [](Cdr &b) {
         Cdr cs(b.little_endian(), true);
         cs.ulong(0x05010001).ulong(kMax).octets(Bytes(12, 0));
         b.ulong(1).ulong(IOP_TAG_CODE_SETS).encaps(cs);
       });
     },
     false},
    // Each length fits in its encapsulation; host and key together do not.
    {"host_and_key_sum_past_profile",
     [](Cdr &c) {
       head(c, 1);
       Cdr b(c.little_endian(), true);
       b.octet(1).octet(2).ulong(8).octets(Bytes(7, 'h')).octet(0).ushort(1).ulong(12).octets(Bytes(4, 0));
       c.ulong(IOP_TAG_INTERNET_IOP).encaps(b);
     },
     false},
    // Two components that each fit in the profile but not one behind the other.
    {"components_sum_past_profile",
     [](Cdr &c) {
       head(c, 1), iiop_with(c, [](Cdr &b) { b.ulong(2).ulong(77).ulong(8).octets(Bytes(4, 0)).ulong(77).ulong(8); });
     },
     false},
    // A profile claims more than the message holds, though its parts fit it.
    {"profile_length_past_message",
     [](Cdr &c) {
       head(c, 1);
       Cdr b = iop_fuzz::iiop_body(c.little_endian(), 2, "h", 1, kKey);
       b.ulong(0);
       c.ulong(IOP_TAG_INTERNET_IOP).ulong(guint32(b.size() + 4)).octets(b.bytes());
     },
     false},
    {"profile_length_wraps", [](Cdr &c) { head(c, 1).ulong(IOP_TAG_INTERNET_IOP).ulong(0xfffffffcu).octets(Bytes(8, 1)); },
     false},
    {"unknown_profile_length_wraps", [](Cdr &c) { head(c, 1).ulong(99).ulong(0xfffffff8u).octets(Bytes(8, 1)); }, false},
    {"host_length_wraps",
     [](Cdr &c) {
       head(c, 1);
       Cdr b(c.little_endian(), true);
       b.octet(1).octet(2).ulong(kMax).octets(Bytes(8, 'h'));
       c.ulong(IOP_TAG_INTERNET_IOP).encaps(b);
     },
     false},
    {"key_length_wraps",
     [](Cdr &c) {
       head(c, 1);
       Cdr b(c.little_endian(), true);
       b.octet(1).octet(2).string("h").ushort(1).ulong(0xfffffff0u).octets(Bytes(8, 0));
       c.ulong(IOP_TAG_INTERNET_IOP).encaps(b);
     },
     false},
    {"component_length_wraps", [](Cdr &c) { head(c, 1), iiop_with(c, [](Cdr &b) { b.ulong(1).ulong(20).ulong(kMax); }); },
     false},
    // Length 0 where a byte-order octet is needed.
    {"empty_iiop_encapsulation", [](Cdr &c) { head(c, 1).ulong(IOP_TAG_INTERNET_IOP).ulong(0); }, false},
    {"empty_multiple_components_encapsulation", [](Cdr &c) { head(c, 1).ulong(IOP_TAG_MULTIPLE_COMPONENTS).ulong(0); },
     false},
    {"empty_generic_encapsulation", [](Cdr &c) { head(c, 1).ulong(IOP_TAG_GENERIC_IOP).ulong(0); }, false},
    {"empty_vendor_encapsulation", [](Cdr &c) { head(c, 1).ulong(IOP_TAG_BRENK_SPECIFIC).ulong(0); }, false},
    {"empty_code_sets_encapsulation", [](Cdr &c) { head(c, 1), iiop_with(c, [](Cdr &b) { b.ulong(1).ulong(1).ulong(0); }); },
     false},
    {"empty_ssl_encapsulation", [](Cdr &c) { head(c, 1), iiop_with(c, [](Cdr &b) { b.ulong(1).ulong(20).ulong(0); }); },
     false},
    {"empty_generic_ssl_encapsulation",
     [](Cdr &c) { head(c, 1), iiop_with(c, [](Cdr &b) { b.ulong(1).ulong(IOP_TAG_GENERIC_SSL_SEC_TRANS).ulong(0); }); },
     false},
    // An unknown profile needs no byte-order octet: length 0 is well-formed.
    {"empty_unknown_profile", [](Cdr &c) { head(c, 1).ulong(99).ulong(0); }, true},
    {"empty_components_100000", [](Cdr &c) { empty_components(c, 100000, 100000); }, true},
    {"empty_components_100000_claiming_one_more", [](Cdr &c) { empty_components(c, 100000, 100001); }, false},
};

void PrintTo(const HostileCase &c, std::ostream *os) { *os << c.name; }

class HostileInput : public testing::TestWithParam<std::tuple<HostileCase, bool>> {};

TEST_P(HostileInput, EndsWithinMemoryLinearInTheInput) {
  const auto &[c, le] = GetParam();
  Cdr w(le);
  c.build(w);
  const Bytes &body = w.bytes();
  LogCapture logs;  // a conversion code set list warns once; that is all
  Usage usage;
  EXPECT_EQ(read_ior(body, le, &usage), c.ok);
  if (!HOSTILE_COUNTS_ALLOCATIONS) return;
  // A component record and its list cell come to 48 octets for the 8 octets
  // of an empty component: 8 octets of heap per input octet covers every
  // record shape, plus a little for the profile records.
  EXPECT_LE(usage.octets, 8 * body.size() + 1024) << usage.blocks << " blocks for " << body.size() << " octets";
  EXPECT_LE(usage.blocks, body.size() / 2 + 16);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInput, testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_le" : "_be");
                         });

// --- comparing two whole references ------------------------------------------

// n profiles of one kind, as a peer may send them, and one more when
// `last` is a tag: a multiple-components profile (which makes generic
// profiles compare) or an empty unknown one.
Bytes many_profiles(bool le, guint32 n, bool generic, guint32 last) {
  Cdr c(le);
  head(c, n + (last ? 1 : 0));
  for (guint32 i = 0; i < n; i++) {
    if (generic) {
      Cdr b(le, true);
      b.octet(1).octet(2).string("IPv6").string("h").string(std::to_string(i % 1000)).ulong(0);
      c.ulong(IOP_TAG_GENERIC_IOP).encaps(b);
    } else {
      Cdr b = iop_fuzz::iiop_body(le, 2, "h", guint16(i), kKey);
      b.ulong(0);
      c.ulong(IOP_TAG_INTERNET_IOP).encaps(b);
    }
  }
  if (last == IOP_TAG_MULTIPLE_COMPONENTS) {
    Cdr b(le, true);
    b.ulong(0);
    c.ulong(last).encaps(b);
  } else if (last) {
    c.ulong(last).ulong(0);
  }
  return c.bytes();
}

CORBA_Object decoded(const Bytes &body, bool le) {
  RecvBuffer *buf = giop_recv_buffer_new(body.data(), body.size(), le);
  CORBA_Object obj = Brenk_Object_new(nullptr, nullptr);
  EXPECT_FALSE(Brenk_demarshal_IOR(nullptr, buf, nullptr, &obj->profile_list));
  giop_recv_buffer_unuse(buf);
  obj->object_key = IOP_profiles_sync_objkey(obj->profile_list);
  return obj;
}

struct ManyCase {
  const char *name;
  bool generic;
  guint32 last_a, last_b;  // the tag of one more profile at the end, or 0
  guint32 equal;           // profile pairs found equal
};

class HostileCompare : public testing::TestWithParam<std::tuple<ManyCase, bool>> {};

// Two references of 100,000 profiles, compared pairwise as the ORB does:
// every generic pair needs to know whether either list holds a
// multiple-components profile. Looked up per pair, that took n squared
// list steps (minutes); it must take a few seconds even under the
// sanitizers. The bound is generous: only a quadratic path breaks it.
TEST_P(HostileCompare, TwoReferencesOf100000ProfilesInLinearTime) {
  const auto &[c, le] = GetParam();
  constexpr guint32 kProfiles = 100000;
  CORBA_Object a = decoded(many_profiles(le, kProfiles, c.generic, c.last_a), le);
  CORBA_Object b = decoded(many_profiles(le, kProfiles, c.generic, c.last_b), le);
  ASSERT_EQ(g_slist_length(a->profile_list), g_slist_length(b->profile_list));

  LogCapture logs;
  const auto start = std::chrono::steady_clock::now();
  guint32 equal = 0;
  for (GSList *x = a->profile_list, *y = b->profile_list; x; x = x->next, y = y->next)
    equal += IOP_profile_equal(a, b, x->data, y->data);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(equal, c.equal);
  EXPECT_TRUE(logs.messages().empty());
  EXPECT_LT(seconds, 30.0);
  Brenk_Object_release(a);
  Brenk_Object_release(b);
}

const ManyCase kManyCases[] = {
    {"iiop", false, 0, 0, 100000},
    {"generic_without_multiple_components", true, 0, 0, 0},
    // Different tags at the end: they compare unequal and warn about nothing.
    {"generic_with_multiple_components_last", true, IOP_TAG_MULTIPLE_COMPONENTS, 99, 100000},
    {"generic_multiple_components_on_the_other_side", true, 99, IOP_TAG_MULTIPLE_COMPONENTS, 100000},
};

void PrintTo(const ManyCase &c, std::ostream *os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Table, HostileCompare, testing::Combine(testing::ValuesIn(kManyCases), testing::Bool()),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_le" : "_be");
                         });

// The accounting itself sees the blocks of a read: a reader that allocated
// nothing would pass every bound above trivially.
TEST(HostileInput, AccountingSeesAReadsAllocations) {
  if (!HOSTILE_COUNTS_ALLOCATIONS) GTEST_SKIP() << "the sanitizers replace the allocator";
  Cdr w(true);
  empty_components(w, 1000, 1000);
  Usage usage;
  ASSERT_TRUE(read_ior(w.bytes(), true, &usage));
  EXPECT_GE(usage.blocks, 1000u);  // a record per component, and list cells
}

}  // namespace
