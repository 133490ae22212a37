// The parts of `ior scan`: references by structure in octets of no known
// layout, TCP streams put back together, GIOP framed out of a stream, and
// the text scanner fed in pieces of any size.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/colon-search-impl.h"
#include "common/colon-search.h"
#include "input/tcp-streams.h"
#include "input/text-scan.h"
#include "net/giop-stream.h"
#include "support/octets.h"
#include "wire/struct-scan.h"

using ior::wire::StructRef;
using ior::wire::StructScanner;
using ior::wire::StructVerdict;

namespace {

// A reference as it lies in a CDR stream, from its type id's length on.
Octets inline_ref(const char *file) {
  Octets enc = reference_file_octets(std::string(IOP_SOURCE_DIR) + "/examples/" + file);
  return Octets(enc.begin() + 4, enc.end());
}

void put_le(Octets *o, guint32 v) {
  for (int i = 0; i < 4; i++) o->push_back(guint8(v >> (8 * i)));
}

struct Seen {
  StructVerdict verdict;
  gsize offset;
  bool little;
};

std::vector<Seen> scan(const Octets &data, std::optional<gsize> origin = std::nullopt) {
  std::vector<Seen> seen;
  StructScanner s(origin);
  s.scan(data.data(), data.size(), 0, data.size(),
         [&](StructVerdict v, const StructRef &r) { seen.push_back({v, r.offset, r.little}); });
  return seen;
}

Octets join(std::initializer_list<Octets> parts) {
  Octets o;
  for (const Octets &p : parts) o.insert(o.end(), p.begin(), p.end());
  return o;
}

TEST(StructScan, FindsReferencesByStructureInEitherOrderAndAlignment) {
  Octets le = inline_ref("omniorb-echo.ior"), be = inline_ref("omniorb-echo-big-endian.ior");
  struct Case {
    const char *name;
    Octets data;
    std::optional<gsize> origin;
    std::vector<Seen> want;
  };
  const Case cases[] = {
      {"little-endian at an odd offset", join({hex("ff"), le}), {}, {{StructVerdict::kFound, 1, true}}},
      {"big-endian behind another", join({le, hex("00 00 00"), be}), {},
       {{StructVerdict::kFound, 0, true}, {StructVerdict::kFound, le.size() + 3, false}}},
      {"aligned from an origin", join({hex("00 00 00 00"), le}), 12, {{StructVerdict::kFound, 4, true}}},
      {"off its alignment from the origin", join({hex("00 00"), le}), 12, {}},
      {"cut by the end of the data", Octets(le.begin(), le.begin() + 60), {}, {{StructVerdict::kCut, 0, true}}},
      // A repository id followed by no profiles is any string and a zero.
      {"no profiles", join({hex("0a000000"), Octets{'I', 'D', 'L', ':', 'A', ':', '1', '.', '0', 0}, hex("0000 00000000")}),
       {}, {}},
      {"a length that misses the NUL", join({hex("09000000"), Octets{'I', 'D', 'L', ':', 'A', ':', '1', '.', '0', 0}}),
       {}, {}},
  };
  for (const Case &c : cases) {
    std::vector<Seen> got = scan(c.data, c.origin);
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (gsize i = 0; i < got.size(); i++) {
      EXPECT_EQ(got[i].verdict, c.want[i].verdict) << c.name;
      EXPECT_EQ(got[i].offset, c.want[i].offset) << c.name;
      EXPECT_EQ(got[i].little, c.want[i].little) << c.name;
    }
  }
}

// A reference inside the profile of another is part of it: it is not
// framed again (each octet is looked at once after a reference is found).
TEST(StructScan, PassesOverTheReferencesInsideOneFound) {
  Octets inner = inline_ref("omniorb-echo.ior");
  Octets outer;
  put_le(&outer, 10);
  for (char c : std::string("IDL:B:1.0")) outer.push_back(guint8(c));
  outer.insert(outer.end(), {0, 0, 0});
  put_le(&outer, 1);
  put_le(&outer, 0x63);  // a profile of no known layout, kept as octets
  put_le(&outer, guint32(inner.size()));
  outer.insert(outer.end(), inner.begin(), inner.end());
  std::vector<Seen> got = scan(outer);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].verdict, StructVerdict::kFound);
  EXPECT_EQ(got[0].offset, 0u);
}

// A sink that writes what it gets: octets as they are, "|" for a gap,
// "$" at the close.
class TextSink : public StreamSink {
 public:
  explicit TextSink(std::string *out) : out_(out) {}
  void data(const guint8 *p, gsize n, bool gap) override {
    if (gap) *out_ += "|";
    out_->append(reinterpret_cast<const char *>(p), n);
  }
  void close() override { *out_ += "$"; }

 private:
  std::string *out_;
};

struct Seg {
  guint32 seq;  // from the stream's first sequence number
  const char *text;
  guint32 wire_len = 0;  // more than the text: cut by the snap length
  bool syn = false, fin = false;
};

std::string reassemble(guint32 isn, const std::vector<Seg> &segs, TcpStreams::Limits limits = {}) {
  std::string out;
  {
    TcpStreams streams([&](const Endpoint &, const Endpoint &) { return std::make_unique<TextSink>(&out); },
                       limits);
    Endpoint a{{10, 0, 0, 1}, false, 1}, b{{10, 0, 0, 2}, false, 2};
    for (const Seg &s : segs) {
      TcpSegment t{a, b, isn + s.seq, s.syn, s.fin, false, reinterpret_cast<const guint8 *>(s.text),
                   strlen(s.text), s.wire_len ? s.wire_len : guint32(strlen(s.text))};
      streams.segment(t);
    }
  }
  return out;
}

TEST(TcpStreams, PutsSegmentsBackInOrder) {
  struct Case {
    const char *name;
    guint32 isn;
    std::vector<Seg> segs;
    const char *want;
  };
  const Case cases[] = {
      {"in order", 100, {{0, "", 0, true}, {1, "abc"}, {4, "def"}}, "abcdef$"},
      {"out of order", 100, {{0, "", 0, true}, {4, "def"}, {7, "g"}, {1, "abc"}}, "abcdefg$"},
      {"retransmitted", 100, {{0, "", 0, true}, {1, "abc"}, {1, "abc"}, {4, "def"}, {2, "bc"}}, "abcdef$"},
      {"overlaps on both sides", 100, {{0, "", 0, true}, {1, "ab"}, {5, "efg"}, {2, "bcdef"}}, "abcdefg$"},
      {"held segments that overlap", 100, {{0, "", 0, true}, {3, "cdef"}, {2, "bcd"}, {1, "a"}}, "abcdef$"},
      {"sequence numbers wrap", 0xfffffffd, {{0, "", 0, true}, {1, "ab"}, {3, "cd"}, {5, "ef"}}, "abcdef$"},
      {"picked up in the middle", 7, {{0, "xyz"}, {3, "w"}}, "xyzw$"},
      {"cut by the snap length", 100, {{0, "", 0, true}, {1, "ab", 4}, {5, "ef"}}, "ab|ef$"},
      {"never filled: delivered at the close", 100, {{0, "", 0, true}, {1, "a"}, {5, "e"}}, "a|e$"},
      {"ends at its FIN", 100, {{0, "", 0, true}, {1, "ab", 0, false, true}, {3, "late"}}, "ab$late$"},
  };
  for (const Case &c : cases) EXPECT_EQ(reassemble(c.isn, c.segs), c.want) << c.name;
}

TEST(TcpStreams, CapsSkipGapsAndCloseTheOldestStream) {
  TcpStreams::Limits limits;
  limits.max_held = 4;
  EXPECT_EQ(reassemble(100, {{0, "", 0, true}, {1, "a"}, {3, "cd"}, {5, "efg"}}, limits), "a|cdefg$");
  std::string got;
  limits.max_streams = 2;
  TcpStreams streams([&](const Endpoint &, const Endpoint &) { return std::make_unique<TextSink>(&got); }, limits);
  for (guint16 port = 1; port <= 3; port++) {
    Endpoint a{{10, 0, 0, 1}, false, port}, b{{10, 0, 0, 2}, false, 9};
    std::string text = std::to_string(port);
    streams.segment({a, b, 0, false, false, false, reinterpret_cast<const guint8 *>(text.data()), 1, 1});
  }
  EXPECT_EQ(got, "12$3");
  EXPECT_EQ(streams.streams_evicted(), 1u);
}

Octets giop_reply(guint8 minor, bool more, guint8 type, const Octets &body) {
  Octets m{'G', 'I', 'O', 'P', 1, minor, guint8(1 | (more ? 2 : 0)), type};
  put_le(&m, guint32(body.size()));
  m.insert(m.end(), body.begin(), body.end());
  return m;
}

struct Framed {
  std::vector<std::string> messages;  // "TYPE:SIZE" and "cut" if cut
  std::vector<std::string> notes;
};

Framed frame(const std::vector<Octets> &pieces, gsize step) {
  Framed f;
  GiopStream s(
      [&](const GiopMessage &m) {
        f.messages.push_back(std::to_string(m.type) + ":" + std::to_string(m.len) + (m.cut ? " cut" : ""));
      },
      [&](const std::string &n) { f.notes.push_back(n); });
  for (const Octets &p : pieces)
    for (gsize i = 0; i < p.size(); i += step) s.data(p.data() + i, MIN(step, p.size() - i), false);
  s.finish();
  return f;
}

TEST(GiopStream, FramesMessagesFromAStreamPickedUpInItsMiddle) {
  Octets reply = giop_reply(2, false, 1, Octets(20, 0));
  // The tail of a message before, then two whole ones; fed an octet at a
  // time and all at once.
  for (gsize step : {gsize(1), gsize(4096)}) {
    Framed f = frame({Octets(reply.begin() + 5, reply.end()), reply, reply}, step);
    EXPECT_EQ(f.messages, (std::vector<std::string>{"1:32", "1:32"})) << step;
    EXPECT_TRUE(f.notes.empty());
  }
}

TEST(GiopStream, JoinsFragmentsAndBoundsWhatItHolds) {
  Octets id{7, 0, 0, 0};
  Octets first = giop_reply(2, true, 1, join({id, Octets(4, 0)}));
  Octets middle = giop_reply(2, true, 7, join({id, Octets(8, 1)}));
  Octets last = giop_reply(2, false, 7, join({id, Octets(8, 2)}));
  // Another request's fragment in between is joined apart.
  Octets other = giop_reply(2, true, 1, join({Octets{9, 0, 0, 0}, Octets(4, 0)}));
  Framed f = frame({first, other, middle, last}, 3);
  EXPECT_EQ(f.messages, (std::vector<std::string>{"1:36", "1:20 cut"}));

  Octets huge{'G', 'I', 'O', 'P', 1, 2, 1, 1, 0xff, 0xff, 0xff, 0xff};
  f = frame({huge, giop_reply(2, false, 1, Octets(8, 0))}, 64);
  EXPECT_EQ(f.messages, (std::vector<std::string>{"1:20"}));
  EXPECT_EQ(f.notes, (std::vector<std::string>{
                         "a GIOP message of 4294967295 octets, more than the 16 MiB a message is read to: passed over"}));
}

// Streams sharing a budget: one that goes past it lets go of what it
// holds, so that all of them together never hold more.
TEST(GiopStream, StreamsTogetherHoldNoMoreThanTheirBudget) {
  GiopBudget budget;
  budget.max = 100;
  std::vector<std::string> notes;
  auto note = [&](const std::string &n) { notes.push_back(n); };
  auto none = [](const GiopMessage &) {};
  Octets begun = giop_reply(2, false, 1, Octets(200, 0));
  begun.resize(70);  // a message of 212 octets, 70 of them here
  {
    GiopStream a(none, note, &budget), b(none, note, &budget);
    a.data(begun.data(), begun.size(), false);
    EXPECT_EQ(budget.held, 70u);
    b.data(begun.data(), begun.size(), false);
    EXPECT_EQ(budget.held, 70u);
    EXPECT_EQ(budget.passed_over, 1u);
  }
  EXPECT_EQ(budget.held, 0u);
  EXPECT_EQ(notes, (std::vector<std::string>{"the TCP streams hold more than 0 MiB of GIOP messages not yet whole, the "
                                             "cap: a stream that goes past it passes over what it holds"}));
}

// Text fed in pieces of any size finds the same runs at the same places.
TEST(TextScanner, FindsTheSameRunsWhateverThePiecesItIsFedIn) {
  std::string text = "a IOR:0011223344556677 b\r\n> corbaloc:iiop:h:1/k, IOR:\nior:aabbccddeeff0011\n";
  auto run = [&](gsize step) {
    std::vector<std::string> found;
    TextScanner s([&](RunKind, std::string_view t, const TextPlace &p, bool final) {
      if (final) found.push_back(std::to_string(p.line) + ":" + std::to_string(p.column) + " " + std::string(t));
      return RunVerdict::kRefused;
    });
    for (gsize i = 0; i < text.size(); i += step) s.feed(text.data() + i, MIN(step, text.size() - i));
    s.finish();
    return found;
  };
  std::vector<std::string> want{"1:3 IOR:0011223344556677", "2:3 corbaloc:iiop:h:1/k", "3:1 ior:aabbccddeeff0011"};
  for (gsize step : {gsize(1), gsize(7), text.size()}) EXPECT_EQ(run(step), want) << step;
}

#ifdef __SSE2__
// The vector searches, in each width this processor has, against a plain
// loop: colons behind each letter and behind none, newlines, at every
// place of a block and across the seams of the lane sums.
TEST(ColonSearch, EveryWidthFindsWhatAPlainLoopFinds) {
  std::vector<guint8> data(40000);
  guint32 seed = 21;
  const char alphabet[] = "::\n\nlLiIeErRcCxX09 ";
  for (guint8 &o : data) {
    seed = seed * 1103515245 + 12345;
    o = guint8(alphabet[(seed >> 16) % (sizeof alphabet - 1)]);
  }
  auto plain = [&](gsize from, gsize *lines, gsize *line_start) {
    gsize count = 0, last = 0, i = MAX(from, gsize(1));
    if (from == 0 && data[0] == '\n') count = 1, last = 1;
    for (; i < data.size(); i++) {
      if (data[i] == ':' && ior::prefix_letter(data[i - 1])) break;
      if (data[i] == '\n') count++, last = i + 1;
    }
    *lines = count;
    *line_start = last;
    return i;
  };
  using namespace ior::colon_search;
  for (bool avx2 : {false, true}) {
    if (avx2 && !have_avx2()) continue;
    for (gsize from = 1; from < data.size();) {
      gsize want_lines, want_start;
      gsize want = plain(from, &want_lines, &want_start);
      gsize got = avx2 ? find_avx2(data.data(), data.size(), from) : find<Sse2>(data.data(), data.size(), from);
      // The vector loop stops at a hit or before the last part block.
      if (got + (avx2 ? 32 : 16) <= data.size()) {
        ASSERT_EQ(got, want) << "from " << from << " avx2 " << avx2;
      }
      // The same with the newlines on the way counted.
      gsize lines = 0, start = 0;
      got = avx2 ? find_in_lines_avx2(data.data(), data.size(), from, &lines, &start)
                 : find_in_lines<Sse2>(data.data(), data.size(), from, &lines, &start);
      if (got + (avx2 ? 32 : 16) <= data.size()) {
        ASSERT_EQ(got, want) << "in lines, from " << from << " avx2 " << avx2;
        ASSERT_EQ(lines, want_lines) << "from " << from << " avx2 " << avx2;
        ASSERT_EQ(start, want_start) << "from " << from << " avx2 " << avx2;
      }
      from = want + 1;
    }
    // The newlines before the first hit, over all of a long stretch free
    // of hits (more than 255 blocks), then with one at its end.
    std::vector<guint8> lines_data(9000, 'a');
    for (gsize i = 3; i < lines_data.size(); i += 7) lines_data[i] = '\n';
    lines_data[8990] = 'r';
    lines_data[8991] = ':';
    gsize count = 0, last = 0;
    gsize hit = avx2 ? find_in_lines_avx2(lines_data.data(), lines_data.size(), 1, &count, &last)
                     : find_in_lines<Sse2>(lines_data.data(), lines_data.size(), 1, &count, &last);
    EXPECT_EQ(hit, 8991u) << avx2;
    EXPECT_EQ(count, gsize((8990 - 3 + 6) / 7)) << avx2;
    EXPECT_EQ(last, gsize(3 + (8990 - 3) / 7 * 7 + 1)) << avx2;
  }
}
#endif

}  // namespace
