// Object keys: equality, the hash that peers agree on, the copy and the text
// form shown in profile descriptions.
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "iop/iop-internal.h"
#include "support/octets.h"

namespace {

struct KeyFree {
  void operator()(IOP_ObjectKey *k) const { Brenk_free(k); }
};
using Key = std::unique_ptr<IOP_ObjectKey, KeyFree>;

Key key(const Octets &octets) { return Key(make_key(octets)); }

struct HashCase {
  const char *name;
  Octets octets;
  guint32 hash;
};
// Octets count as signed chars: a hash taking them unsigned gives 66688 for
// the third row and 255 for the fourth.
const HashCase kHashCases[] = {
    {"none", {}, 0},
    {"two_letters", {0x41, 0x42}, 2081},
    {"high_octets_are_negative", {0x41, 0x80, 0xff}, 58496},
    {"ff_is_minus_one", {0xff}, 0xffffffffu},
    {"wraps_at_32_bits", {1, 2, 3, 4, 5, 6, 7, 8}, 0xd706e884u},
};

void PrintTo(const HashCase &c, std::ostream *os) { *os << c.name; }

class KeyHash : public testing::TestWithParam<HashCase> {};

TEST_P(KeyHash, WorkedValues) {
  const HashCase &c = GetParam();
  EXPECT_EQ(IOP_mem_hash(c.octets.data(), guint32(c.octets.size())), c.hash);
  Key k = key(c.octets);
  EXPECT_EQ(IOP_ObjectKey_hash(k.get()), c.hash);
}

INSTANTIATE_TEST_SUITE_P(ObjectKey, KeyHash, testing::ValuesIn(kHashCases),
                         [](const auto &i) { return std::string(i.param.name); });

struct DumpCase {
  const char *name;
  Octets octets;
  const char *text;
};
// "%2x": lower case, padded with a blank rather than a zero.
const DumpCase kDumpCases[] = {
    {"blank_padded", {0x00, 0x0a, 0xff, 0x10}, " 0 aff10"},
    {"empty", {}, ""},
    {"two_digit_octets", {0xab, 0xcd}, "abcd"},
};

void PrintTo(const DumpCase &c, std::ostream *os) { *os << c.name; }

class KeyDump : public testing::TestWithParam<DumpCase> {};

TEST_P(KeyDump, TwoCharactersPerOctet) {
  const DumpCase &c = GetParam();
  Key k = key(c.octets);
  char *text = IOP_ObjectKey_dump(k.get());
  EXPECT_STREQ(text, c.text);
  EXPECT_EQ(strlen(text), 2 * c.octets.size());
  g_free(text);
}

INSTANTIATE_TEST_SUITE_P(ObjectKey, KeyDump, testing::ValuesIn(kDumpCases),
                         [](const auto &i) { return std::string(i.param.name); });

struct EqualCase {
  const char *name;
  Octets a, b;
  gboolean equal;
};
const EqualCase kEqualCases[] = {
    {"same_octets", {1, 2, 3}, {1, 2, 3}, TRUE},
    {"both_empty", {}, {}, TRUE},
    {"prefix_is_shorter", {1, 2}, {1, 2, 3}, FALSE},
    {"empty_against_one", {}, {0}, FALSE},
    {"last_octet_differs", {1, 2, 3}, {1, 2, 4}, FALSE},
    {"first_octet_differs", {0x80, 2, 3}, {0x00, 2, 3}, FALSE},
};

void PrintTo(const EqualCase &c, std::ostream *os) { *os << c.name; }

class KeyEqual : public testing::TestWithParam<EqualCase> {};

// Exactly TRUE or FALSE, in both argument orders: callers store the result
// in gboolean fields and compare it with TRUE.
TEST_P(KeyEqual, ExactBoolean) {
  const EqualCase &c = GetParam();
  Key a = key(c.a), b = key(c.b);
  EXPECT_EQ(IOP_ObjectKey_equal(a.get(), b.get()), c.equal);
  EXPECT_EQ(IOP_ObjectKey_equal(b.get(), a.get()), c.equal);
  if (c.equal) {
    EXPECT_EQ(IOP_ObjectKey_hash(a.get()), IOP_ObjectKey_hash(b.get()));
  }
}

INSTANTIATE_TEST_SUITE_P(ObjectKey, KeyEqual, testing::ValuesIn(kEqualCases),
                         [](const auto &i) { return std::string(i.param.name); });

// Keys of different lengths are told apart by the lengths alone: a buffer
// that is never there cannot be read.
TEST(ObjectKey, DifferentLengthsReadNoOctet) {
  IOP_ObjectKey a = {4, 4, nullptr, FALSE};
  IOP_ObjectKey b = {3, 3, nullptr, FALSE};
  EXPECT_EQ(IOP_ObjectKey_equal(&a, &b), FALSE);
}

// _maximum and _release are bookkeeping of the allocation, not of the key.
TEST(ObjectKey, MaximumAndReleasePlayNoPart) {
  Key plain = key({0x01, 0x0a});
  guint8 room[16] = {0x01, 0x0a};
  IOP_ObjectKey roomy = {sizeof room, 2, room, FALSE};
  EXPECT_EQ(IOP_ObjectKey_equal(plain.get(), &roomy), TRUE);
  EXPECT_EQ(IOP_ObjectKey_hash(&roomy), IOP_ObjectKey_hash(plain.get()));
  char *text = IOP_ObjectKey_dump(&roomy);
  EXPECT_STREQ(text, " 1 a");
  g_free(text);
}

TEST(ObjectKeyCopy, OfNullIsNull) { EXPECT_EQ(IOP_ObjectKey_copy(nullptr), nullptr); }

// The source owns more room than it uses and does not own its buffer; the
// copy owns exactly what it holds.
TEST(ObjectKeyCopy, SizedToLengthAndOwnsItsBuffer) {
  auto *src = static_cast<IOP_ObjectKey *>(Brenk_small_alloc(TC_CORBA_sequence_CORBA_octet));
  auto *room = static_cast<guint8 *>(Brenk_small_allocbuf(TC_CORBA_sequence_CORBA_octet, 16));
  memcpy(room, "\x01\x02\x03", 3);
  *src = {16, 3, room, FALSE};

  Key copy(IOP_ObjectKey_copy(src));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), src);
  EXPECT_NE(copy->_buffer, src->_buffer);
  EXPECT_EQ(copy->_maximum, 3u);
  EXPECT_EQ(copy->_length, 3u);
  EXPECT_EQ(copy->_release, TRUE);

  // Released first, so the sanitizer build sees any octet the copy shares.
  Brenk_free(src);
  g_free(room);
  EXPECT_EQ(to_hex(copy->_buffer, copy->_length), "010203");
}

TEST(ObjectKeyCopy, EmptyKeyStaysEmpty) {
  Key src = key({});
  Key copy(IOP_ObjectKey_copy(src.get()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->_length, 0u);
  EXPECT_EQ(copy->_maximum, 0u);
  EXPECT_EQ(copy->_release, TRUE);
  EXPECT_EQ(IOP_ObjectKey_equal(copy.get(), src.get()), TRUE);
}

}  // namespace
