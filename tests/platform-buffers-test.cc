// The GIOP buffers the profile writer and readers stand on: what a send
// buffer places and counts, that a patched length slot stays put, and how a
// receive buffer opens an encapsulation.
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iop/wire/cdr.h"
#include "platform/giop-buffers.h"
#include "support/log-capture.h"
#include "support/octets.h"

namespace {

namespace cdr = iop::cdr;

Octets cat(std::initializer_list<Octets> parts) {
  Octets out;
  for (const Octets &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A ulong as the send buffer writes it: in the host's order.
Octets host_ulong(guint32 v) {
  Octets o(4);
  memcpy(o.data(), &v, 4);
  return o;
}

Octets zeros(gsize n) { return Octets(n, 0); }

Octets pattern(gsize n, guint8 seed) {
  Octets o(n);
  for (gsize i = 0; i < n; i++) o[i] = guint8(seed + i * 7);
  return o;
}

// --- send buffer -------------------------------------------------------------

TEST(SendBuffer, NewHasHostOrderHeaderAndNoBody) {
  SendBuffer *buf = giop_send_buffer_new();
  EXPECT_EQ(memcmp(buf->header.magic, "GIOP", 4), 0);
  EXPECT_EQ(buf->header.version[0], 1);
  EXPECT_EQ(buf->header.version[1], 2);
  EXPECT_EQ(buf->header.flags & 1, G_BYTE_ORDER == G_LITTLE_ENDIAN ? 1 : 0);
  EXPECT_EQ(buf->header.message_size, 0u);
  EXPECT_TRUE(octets_of(buf).empty());
  giop_send_buffer_free(buf);
}

TEST(SendBuffer, VersionIds) {
  EXPECT_EQ(giop_version_ids[GIOP_1_0][0], 1);
  EXPECT_EQ(giop_version_ids[GIOP_1_0][1], 0);
  EXPECT_EQ(giop_version_ids[GIOP_1_1][0], 1);
  EXPECT_EQ(giop_version_ids[GIOP_1_1][1], 1);
  EXPECT_EQ(giop_version_ids[GIOP_1_2][0], 1);
  EXPECT_EQ(giop_version_ids[GIOP_1_2][1], 2);
}

struct SendOp {
  enum Kind { kAppend, kAligned, kAlign, kString } kind;
  Octets data;
  gsize n = 0;
  const char *s = nullptr;
};

SendOp put(Octets o) { return {SendOp::kAppend, std::move(o)}; }
SendOp aligned(Octets o) { return {SendOp::kAligned, std::move(o)}; }
SendOp align(gsize n) { return {SendOp::kAlign, {}, n}; }
SendOp str(const char *s) { return {SendOp::kString, {}, 0, s}; }

struct SendCase {
  std::string name;
  std::vector<SendOp> ops;
  Octets expected;
};

std::vector<SendCase> send_cases() {
  // The ops hold the text's address: it lives as long as the cases do.
  static const std::string keep(5000, 'x');
  return {
      {"nothing", {}, {}},
      {"octets_unaligned", {put(hex("01")), put(hex("02 03"))}, hex("01 02 03")},
      {"aligned_4_pads", {put(hex("01")), aligned(hex("aa bb cc dd"))}, hex("01 000000 aabbccdd")},
      {"align_then_append_ushort", {put(hex("01")), align(2), put(hex("aa bb"))}, hex("01 00 aabb")},
      {"align_8_then_append", {put(hex("01 02 03")), align(8), put(hex("1122334455667788"))},
       hex("010203 0000000000 1122334455667788")},
      {"aligned_when_aligned", {aligned(hex("01020304")), aligned(hex("05060708"))}, hex("01020304 05060708")},
      {"align_at_start", {align(4), put(hex("01"))}, hex("01")},
      {"align_2_then_4", {put(hex("01")), align(2), put(hex("02")), align(4), put(hex("03"))}, hex("01 00 02 00 03")},
      {"align_when_aligned", {put(hex("01 02")), align(2), put(hex("03"))}, hex("0102 03")},
      {"string", {put(hex("01")), str("abc")}, cat({hex("01 000000"), host_ulong(4), hex("61626300")})},
      {"empty_string", {str("")}, cat({host_ulong(1), hex("00")})},
      {"null_string_is_empty", {put(hex("01 02")), str(nullptr)}, cat({hex("0102 0000"), host_ulong(1), hex("00")})},
      {"string_then_aligned",
       {str("ab"), aligned(hex("0a0b0c0d"))},
       cat({host_ulong(3), hex("616200"), hex("00"), hex("0a0b0c0d")})},
      // Runs and aligned values across many chunks of the buffer.
      {"long_runs",
       {put(pattern(1021, 1)), align(8), put(hex("1122334455667788")), put(pattern(3000, 2)), str(keep.c_str()),
        aligned(hex("a1a2a3a4")), put(pattern(70000, 3)), align(8), align(2), put(hex("b1b2"))},
       cat({pattern(1021, 1), zeros(3), hex("1122334455667788"), pattern(3000, 2), host_ulong(5001),
            Octets(keep.begin(), keep.end()), hex("00"), zeros(3), hex("a1a2a3a4"), pattern(70000, 3), zeros(4),
            hex("b1b2")})},
  };
}

void PrintTo(const SendCase &c, std::ostream *os) { *os << c.name; }

class SendBufferOctets : public testing::TestWithParam<SendCase> {};

TEST_P(SendBufferOctets, PlacesExactOctets) {
  const SendCase &c = GetParam();
  SendBuffer *buf = giop_send_buffer_new();
  for (const SendOp &op : c.ops) {
    switch (op.kind) {
      case SendOp::kAppend:
        giop_send_buffer_append(buf, op.data.data(), op.data.size());
        break;
      case SendOp::kAligned: {
        gpointer at = giop_send_buffer_append_aligned(buf, op.data.data(), op.data.size());
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(memcmp(at, op.data.data(), op.data.size()), 0);
        break;
      }
      case SendOp::kAlign:
        giop_send_buffer_align(buf, op.n);
        break;
      case SendOp::kString:
        giop_send_buffer_append_string(buf, op.s);
        break;
    }
  }
  // message_size counts every octet appended, padding included.
  EXPECT_EQ(buf->header.message_size, c.expected.size());
  const Octets got = octets_of(buf);
  ASSERT_EQ(got.size(), c.expected.size());
  EXPECT_TRUE(got == c.expected) << "got      " << to_hex(got).substr(0, 200) << "\nexpected "
                                 << to_hex(c.expected).substr(0, 200);
  giop_send_buffer_free(buf);
}

INSTANTIATE_TEST_SUITE_P(Sequences, SendBufferOctets, testing::ValuesIn(send_cases()),
                         [](const auto &i) { return i.param.name; });

// A long stream of appends of every kind and size, against a plain vector
// that pads the same way: whatever room each block has left when a value
// arrives (enough, exactly its padding, none), the octets and the count come
// out the same, and nothing is written past a block.
TEST(SendBuffer, RandomStreamMatchesAPlainModel) {
  for (guint32 seed : {1u, 2u, 3u, 4u}) {
    GRand *rand = g_rand_new_with_seed(seed);
    SendBuffer *buf = giop_send_buffer_new();
    Octets model;
    const Octets run = pattern(3000, guint8(seed));
    auto model_pad = [&](gsize n) { model.resize((model.size() + n - 1) / n * n, 0); };
    while (model.size() < 200000) {
      const gsize sizes[] = {1, 2, 4, 8};
      gsize n = sizes[g_rand_int_range(rand, 0, 4)];
      switch (g_rand_int_range(rand, 0, 5)) {
        case 0: {
          gsize len = gsize(g_rand_int_range(rand, 0, g_rand_boolean(rand) ? 8 : 3000));
          giop_send_buffer_append(buf, run.data(), len);
          model.insert(model.end(), run.begin(), run.begin() + gssize(len));
          break;
        }
        case 1:
        case 2: {
          guint8 v[4];
          for (gsize i = 0; i < 4; i++) v[i] = guint8(g_rand_int(rand));
          giop_send_buffer_append_aligned(buf, v, 4);
          model_pad(4);
          model.insert(model.end(), v, v + 4);
          break;
        }
        case 3:
          giop_send_buffer_align(buf, n);
          model_pad(n);
          break;
        case 4:
          giop_send_buffer_append_aligned(buf, nullptr, 4);
          model_pad(4);
          model.insert(model.end(), 4, 0);
          break;
      }
      ASSERT_EQ(buf->header.message_size, model.size()) << "seed " << seed;
    }
    EXPECT_TRUE(octets_of(buf) == model) << "seed " << seed;
    giop_send_buffer_free(buf);
    g_rand_free(rand);
  }
}

// Sizes no CDR value has: an alignment of 0 is refused instead of dividing
// by zero, one of 3 still pads to a multiple of 3.
TEST(SendBuffer, OddAlignmentsAreRefusedOrPadded) {
  SendBuffer *buf = giop_send_buffer_new();
  giop_send_buffer_append(buf, "\x01", 1);
  {
    LogCapture log;
    giop_send_buffer_align(buf, 0);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0].level & G_LOG_LEVEL_MASK, G_LOG_LEVEL_CRITICAL);
    // GLib names the function as the compiler spells it.
    const std::string &text = log.messages()[0].text;
    const std::string tail = ": assertion 'n > 0' failed";
    EXPECT_NE(text.find("giop_send_buffer_align_slow("), std::string::npos) << text;
    EXPECT_TRUE(text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0) << text;
  }
  EXPECT_EQ(buf->header.message_size, 1u);
  giop_send_buffer_align(buf, 3);
  giop_send_buffer_append(buf, "\x02", 1);
  EXPECT_EQ(octets_of(buf), (Octets{1, 0, 0, 2}));
  giop_send_buffer_free(buf);
}

// The ORB's GIOP layer takes append_aligned for ulongs only, so the
// stand-in stops any other size: a writer that passes here works there.
TEST(SendBufferDeathTest, AppendAlignedTakesFourOctetsOnly) {
  const char kMessage[] =
      "file giop-buffers: line [0-9]+ \\(giop_send_buffer_append_aligned\\): assertion failed: \\(n == 4\\)";
  const guint8 v[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (gsize n : {1, 2, 8}) {
    SendBuffer *buf = giop_send_buffer_new();
    EXPECT_DEATH(giop_send_buffer_append_aligned(buf, v, n), kMessage) << n;
    EXPECT_DEATH(giop_send_buffer_append_aligned(buf, nullptr, n), kMessage) << n;
    giop_send_buffer_free(buf);
  }
  // Four octets pass, fast path or not (a full first chunk).
  SendBuffer *buf = giop_send_buffer_new();
  const Octets run = pattern(1021, 4);
  giop_send_buffer_append(buf, run.data(), run.size());
  EXPECT_NE(giop_send_buffer_append_aligned(buf, v, 4), nullptr);
  EXPECT_EQ(buf->header.message_size, 1028u);
  giop_send_buffer_free(buf);
}

TEST(SendBuffer, AppendTakesOctetsAtTheCall) {
  SendBuffer *buf = giop_send_buffer_new();
  guint8 local[3] = {1, 2, 3};
  giop_send_buffer_append(buf, local, 3);
  memset(local, 0xff, 3);
  // The byte-order octet of an encapsulation is copied out of the header.
  giop_send_buffer_append(buf, &buf->header.flags, 1);
  EXPECT_EQ(octets_of(buf), (Octets{1, 2, 3, guint8(G_BYTE_ORDER == G_LITTLE_ENDIAN ? 1 : 0)}));
  giop_send_buffer_free(buf);
}

// Lengths are reserved first and patched once their octets are written: the
// addresses handed out must survive any amount of growth after them.
TEST(SendBuffer, ReservedSlotsStayWritableAfterGrowth) {
  SendBuffer *buf = giop_send_buffer_new();
  giop_send_buffer_append(buf, "\x07", 1);

  struct Slot {
    guint8 *at;
    gsize offset;
    gsize n;
  };
  std::vector<Slot> slots;
  auto reserve = [&](gsize n) {
    auto *at = static_cast<guint8 *>(giop_send_buffer_append_aligned(buf, nullptr, n));
    slots.push_back({at, buf->header.message_size - n, n});
  };
  reserve(4);
  const Octets run = pattern(4093, 9);
  for (int i = 0; buf->header.message_size < (1u << 20) + 4096; i++) {
    giop_send_buffer_append(buf, run.data(), run.size() - gsize(i % 5));
    if (i % 7 == 0) reserve(4);
    if (i % 11 == 0) giop_send_buffer_append_string(buf, "padding");
  }
  reserve(4);
  ASSERT_GT(buf->header.message_size, 1u << 20);

  for (gsize k = 0; k < slots.size(); k++) memset(slots[k].at, int(0x80 + k % 100), slots[k].n);
  const Octets got = octets_of(buf);
  ASSERT_EQ(got.size(), buf->header.message_size);
  EXPECT_EQ(got[0], 0x07);
  for (gsize k = 0; k < slots.size(); k++)
    EXPECT_EQ(Octets(got.begin() + slots[k].offset, got.begin() + slots[k].offset + slots[k].n),
              Octets(slots[k].n, guint8(0x80 + k % 100)))
        << "slot " << k << " at offset " << slots[k].offset;
  giop_send_buffer_free(buf);
}

// --- receive buffer ----------------------------------------------------------

TEST(RecvBuffer, NewCopiesBodyAtAlignedOrigin) {
  for (gsize len = 0; len < 20; len++) {
    SCOPED_TRACE(len);
    Octets body = pattern(len, 3);
    RecvBuffer *buf = giop_recv_buffer_new(body.data(), body.size(), len % 2);
    EXPECT_EQ(reinterpret_cast<guintptr>(buf->read_pos) % 8, 0u);
    EXPECT_EQ(gsize(buf->read_end - buf->read_pos), len);
    EXPECT_EQ(buf->header.flags & 1, int(len % 2));
    if (len) {
      EXPECT_NE(buf->read_pos, body.data());
      std::fill(body.begin(), body.end(), 0);
      EXPECT_EQ(Octets(buf->read_pos, buf->read_end), pattern(len, 3));
    }
    giop_recv_buffer_unuse(buf);
  }
}

TEST(RecvBuffer, NewEncapsulationStartsAfterByteOrderOctet) {
  EXPECT_EQ(giop_recv_buffer_new_encapsulation(nullptr, 0), nullptr);
  const struct {
    Octets data;
    int flags;
  } cases[] = {{hex("01"), 1}, {hex("00 aa bb"), 0}, {hex("fe aa"), 0}, {hex("ff 00 00 00 01"), 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(to_hex(c.data));
    RecvBuffer *buf = giop_recv_buffer_new_encapsulation(c.data.data(), c.data.size());
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(buf->header.flags & 1, c.flags);
    EXPECT_EQ(reinterpret_cast<guintptr>(buf->read_pos - 1) % 8, 0u);
    EXPECT_EQ(Octets(buf->read_pos, buf->read_end), Octets(c.data.begin() + 1, c.data.end()));
    giop_recv_buffer_unuse(buf);
  }
  giop_recv_buffer_unuse(nullptr);
}

struct EncapsCase {
  const char *name;
  Octets body;
  bool little_endian;  // of the parent
  gsize start;         // parent's read_pos before the call, from the origin
  bool ok;
  int view_flags = 0;
  gsize view_pos = 0, view_end = 0, parent_after = 0;  // offsets from the parent's origin
};

const EncapsCase kEncapsCases[] = {
    {"big_endian", hex("00000005 01 aabbccdd"), false, 0, true, 1, 5, 9, 9},
    {"little_endian", hex("05000000 00 aabbccdd"), true, 0, true, 0, 5, 9, 9},
    {"byte_order_is_bit_0_clear", hex("00000002 fe 00"), false, 0, true, 0, 5, 6, 6},
    {"byte_order_is_bit_0_set", hex("00000002 03 00"), false, 0, true, 1, 5, 6, 6},
    {"parent_moves_past_encapsulation_only", hex("00000002 00 11 2233"), false, 0, true, 0, 5, 6, 6},
    {"byte_order_octet_alone", hex("00000001 01"), false, 0, true, 1, 5, 5, 5},
    {"length_at_next_multiple_of_4", hex("7f 000000 00000002 01 aa"), false, 1, true, 1, 9, 10, 10},
    {"length_at_multiple_of_4_already", hex("7f7f7f7f 00000001 00 ee"), false, 4, true, 0, 9, 9, 9},
    {"reaches_read_end_exactly", hex("00000003 01 0203"), false, 0, true, 1, 5, 7, 7},
    // Failures: nothing of the encapsulation may lie outside the parent.
    {"length_in_parent_order", hex("00000005 01 aabbccdd"), true, 0, false},
    {"reaches_past_end_by_one", hex("00000006 01 aabbccdd"), false, 0, false},
    {"length_wraps", hex("ffffffff 00"), false, 0, false},
    {"length_near_wrap", hex("fffffffc 00000000"), false, 0, false},
    {"empty_encapsulation", hex("00000000"), false, 0, false},
    {"empty_encapsulation_before_octets", hex("00000000 01 02"), false, 0, false},
    {"no_room_for_length", hex("000000"), false, 0, false},
    {"no_room_after_padding", hex("7f 000000 00"), false, 1, false},
    {"nothing_left", hex("00000001"), false, 4, false},
};

void PrintTo(const EncapsCase &c, std::ostream *os) { *os << c.name; }

class EncapsView : public testing::TestWithParam<EncapsCase> {};

TEST_P(EncapsView, OpensOrRejects) {
  const EncapsCase &c = GetParam();
  RecvBuffer *buf = recv_buffer(c.body, c.little_endian);
  guint8 *origin = buf->read_pos;
  guint8 *end = buf->read_end;
  buf->read_pos += c.start;

  RecvBuffer *view = giop_recv_buffer_use_encaps_buf(buf);
  EXPECT_EQ(view != nullptr, c.ok);
  if (view) {
    // A view into the parent's own octets, not a copy.
    EXPECT_EQ(view->read_pos, origin + c.view_pos);
    EXPECT_EQ(view->read_end, origin + c.view_end);
    EXPECT_EQ(view->header.flags & 1, c.view_flags);
    // The view's alignment origin is its byte-order octet.
    EXPECT_EQ(reinterpret_cast<guintptr>(view->read_pos - 1) % 4, 0u);
    EXPECT_EQ(buf->read_pos, origin + c.parent_after);
    EXPECT_EQ(buf->read_end, end);
    EXPECT_EQ(buf->header.flags & 1, c.little_endian ? 1 : 0);
    giop_recv_buffer_unuse(view);
  }
  // The parent survives its view.
  EXPECT_EQ(Octets(origin, end), c.body);
  giop_recv_buffer_unuse(buf);
}

INSTANTIATE_TEST_SUITE_P(Lengths, EncapsView, testing::ValuesIn(kEncapsCases),
                         [](const auto &i) { return std::string(i.param.name); });

// Each level reads in its own byte order and aligns from its own byte-order
// octet: a little-endian message holding a big-endian encapsulation that
// holds a little-endian one.
TEST(RecvBuffer, NestedEncapsulationsKeepTheirOwnOrder) {
  const Octets body = hex(
      "14000000"            // outer length 20, little-endian
      "00 000000 11223344"  // outer: big-endian, padding, ulong
      "00000008"            // inner length, big-endian
      "01 000000 88776655"  // inner: little-endian, padding, ulong
      "ee");                // after the outer encapsulation
  RecvBuffer *buf = recv_buffer(body, true);
  guint8 *origin = buf->read_pos;

  RecvBuffer *outer = giop_recv_buffer_use_encaps_buf(buf);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(buf->read_pos, origin + 24);
  guint32 v = 0;
  ASSERT_TRUE(cdr::get_ulong(outer, &v));
  EXPECT_EQ(v, 0x11223344u);

  RecvBuffer *inner = giop_recv_buffer_use_encaps_buf(outer);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->read_pos, origin + 17);
  ASSERT_TRUE(cdr::get_ulong(inner, &v));
  EXPECT_EQ(v, 0x55667788u);
  EXPECT_EQ(inner->read_pos, inner->read_end);
  EXPECT_EQ(outer->read_pos, outer->read_end);

  giop_recv_buffer_unuse(inner);
  giop_recv_buffer_unuse(outer);
  giop_recv_buffer_unuse(buf);
}

// --- strings and copies ------------------------------------------------------

// A string's inner NUL is looked for a word at a time: every length up to
// past the word-sized paths, a NUL at every place (and none), must give what
// a scan of single octets gives. The octets lie at the end of their block,
// so a look past them is a read out of bounds under the sanitizers.
TEST(CdrString, InnerNulIsFoundAtEveryPlace) {
  for (guint32 len = 0; len <= 80; len++) {
    for (guint32 nul = 0; nul <= len; nul++) {  // nul == len: none inside
      std::vector<guint8> block(len);
      for (guint32 i = 0; i < len; i++) block[i] = guint8('a' + i % 26);
      if (nul < len) block[nul] = 0;
      const bool inner = nul < len;
      ASSERT_EQ(cdr::has_nul(block.data(), len), inner) << "length " << len << ", NUL at " << nul;
      // As a CDR string: the same octets and the terminating NUL.
      std::vector<guint8> str(block);
      str.push_back(0);
      ASSERT_EQ(cdr::is_cdr_string(str.data(), len + 1), !inner) << "length " << len + 1 << ", NUL at " << nul;
    }
  }
  const guint8 unterminated[] = {'a', 'b'};
  EXPECT_FALSE(cdr::is_cdr_string(unterminated, 2));
  EXPECT_FALSE(cdr::is_cdr_string(unterminated, 0));
}

// Runs copied by overlapping moves: every length of each path, exactly the
// octets, nothing written beside them.
TEST(CdrString, ShortCopiesAreExact) {
  const Octets from = pattern(40, 3);
  for (gsize n = 1; n <= 40; n++) {
    Octets to(n + 2, 0xee);
    cdr::copy_octets(to.data() + 1, from.data(), n);
    ASSERT_EQ(Octets(to.begin() + 1, to.end() - 1), Octets(from.begin(), from.begin() + gssize(n))) << n;
    ASSERT_EQ(to.front(), 0xee) << n;
    ASSERT_EQ(to.back(), 0xee) << n;
  }
}

}  // namespace
