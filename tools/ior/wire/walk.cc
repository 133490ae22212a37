#include "wire/walk.h"

#include <array>
#include <cstring>

#include "iop/iop-profiles.h"
#include "wire/cursor.h"
#include "wire/tags.h"

namespace ior::wire {

namespace {

namespace cdr = ior::cursor;

std::string n2s(guint64 v) { return std::to_string(v); }

// A summary keeps the fields and what the readers pass over, not the
// framing around them (nor the padding and byte-order octets), nor a tag
// as a field of its own: its profile or component holds it.
constexpr auto kNotInSummary = [] {
  std::array<bool, 256> framing{};
  for (Field f : {Field::kLength, Field::kEncapsLength, Field::kCount, Field::kProfileTag, Field::kComponentTag})
    framing[guint8(f)] = true;
  return framing;
}();

class Walker {
 public:
  Walker(Tree *t, RecvBuffer *top, Detail d) : t_(t), base_(top->read_pos - 1), top_(top), summary_(d == Detail::kSummary) {}

  void reference();

 private:
  // An encapsulation being read: the view of its contents, and the walk's
  // byte order and depth inside it, restored when it closes.
  class Scope {
   public:
    Scope(Walker &w, RecvBuffer *b, guint32 node);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
    explicit operator bool() const { return view != nullptr; }
    // Records the octets behind the last field, if any, as the field given.
    void unread(guint32 parent, Field f);

    RecvBuffer *view = nullptr;

   private:
    Walker &w_;
    bool little_;
    guint8 depth_;
    guint32 encaps_;
  };

  gsize off(const guint8 *p) const { return gsize(p - base_); }
  gsize pos(const RecvBuffer *b) const { return off(MIN(b->read_pos, b->read_end)); }
  const char *where(const RecvBuffer *b) const { return b == top_ ? "the reference" : "the encapsulation"; }
  Node &node(guint32 i) { return t_->nodes[i]; }

  // Both inlined: a reference's few dozen nodes each come through here, and
  // a call costs more than the node.
  [[gnu::always_inline]] guint32 add(guint32 parent, Field f, Role role, gsize offset, gsize length,
                                     guint32 index = kNoIndex) {
    return push(parent, f, role, offset, length, index, 0, 0, 0, false);
  }
  [[gnu::always_inline]] guint32 leaf(guint32 parent, Field f, const guint8 *at, gsize len, guint64 v,
                                      Role role = Role::kValue, guint32 index = kNoIndex) {
    if (summary_ && (role == Role::kPadding || role == Role::kByteOrder || kNotInSummary[guint8(f)])) return kNoNode;
    return push(parent, f, role, off(at), len, index, off(at), len, v, true);
  }
  // A node made in place at the end of the array, then linked under its
  // parent. A container starts at its first field: the padding before that
  // field hangs under the container but lies before it, as it does before
  // a field of its own.
  [[gnu::always_inline]] guint32 push(guint32 parent, Field f, Role role, gsize offset, gsize length, guint32 index,
                                      gsize value_offset, gsize value_length, guint64 value, bool complete) {
    std::vector<Node> &nodes = t_->nodes;
    auto id = guint32(nodes.size());
    nodes.push_back({f, role, little_, depth_, parent, kNoNode, kNoNode, kNoNode, index, encaps_, offset, length,
                     value_offset, value_length, value, complete});
    if (parent != kNoNode) {
      Node &p = nodes[parent];
      if (p.last_child == kNoNode) {
        p.first_child = id;
        if (role != Role::kPadding) p.offset = offset;
      } else {
        if (p.first_child == p.last_child && nodes[p.last_child].role == Role::kPadding && role != Role::kPadding)
          p.offset = offset;
        nodes[p.last_child].next_sibling = id;
      }
      p.last_child = id;
    }
    return id;
  }
  void finish(guint32 n, const RecvBuffer *b) {
    Node &x = node(n);
    x.length = pos(b) - x.offset;
    x.complete = true;
  }
  void remark(guint32 n, Remark r) { t_->diagnostics.push_back({n, r}); }

  // The first failure is the readers' failure. Inside a decoding that the
  // readers do not make (a standard component they keep as raw octets), a
  // failure only ends that decoding.
  bool fail(guint32 n, Reason r, const std::string &detail, const guint8 *at);
  bool short_of(RecvBuffer *b, guint32 n, gsize need) {
    return fail(n, Reason::kTruncated, "needs " + n2s(need) + " octets, " + n2s(cdr::left(b)) + " left in " + where(b),
                MIN(b->read_pos, b->read_end));
  }
  bool past(RecvBuffer *b, guint32 n, guint64 len, const guint8 *length_at, gsize left) {
    return fail(n, Reason::kPastContainer,
                "length " + n2s(len) + " reaches past the end of " + where(b) + " (" + n2s(left) + " octets left)",
                length_at);
  }

  // Alignment as the readers do it; skipped octets inside the data are
  // padding, carrying the id of the field they stand before. Inlined: it
  // comes before nearly every field.
  [[gnu::always_inline]] void pad(RecvBuffer *b, gsize n, guint32 parent, Field f) {
    guint8 *from = b->read_pos;
    cdr::align(b, n);
    guint8 *to = MIN(b->read_pos, b->read_end);
    if (to > from) leaf(parent, f, from, gsize(to - from), 0, Role::kPadding);
  }

  bool ulong(RecvBuffer *b, guint32 parent, Field f, guint32 *v, guint32 index = kNoIndex);
  // A sequence as node *list under parent: its count as a child, and as
  // the node's value.
  bool sequence(RecvBuffer *b, guint32 parent, Field f, guint32 *list, guint32 *count) {
    *list = add(parent, f, Role::kValue, pos(b), 0);
    if (!ulong(b, *list, Field::kCount, count)) return false;
    node(*list).value = *count;
    return true;
  }
  bool ushort(RecvBuffer *b, guint32 parent, Field f, guint16 *v);
  bool boolean(RecvBuffer *b, guint32 parent, Field f);
  // A length-prefixed run (a string or octets) as node n: its length as a
  // child, its contents as n's value.
  bool run(RecvBuffer *b, guint32 n, bool string);
  bool string(RecvBuffer *b, guint32 parent, Field f) { return run(b, add(parent, f, Role::kValue, pos(b), 0), true); }
  bool octets(RecvBuffer *b, guint32 parent, Field f, guint32 index = kNoIndex) {
    return run(b, add(parent, f, Role::kValue, pos(b), 0, index), false);
  }
  // A string's octets (len > 0) end in its NUL and hold no other.
  bool string_ends_at_nul(guint32 n, const guint8 *s, guint32 len);
  bool version(RecvBuffer *v, guint32 profile);
  bool iiop(RecvBuffer *v, guint32 p);

  // Tries a decoding the readers do not make; on failure everything it
  // added is taken back, and *why (when given) says where it broke.
  template <class Body>
  bool attempt(guint32 parent, Body body, Diagnostic *why = nullptr);

  bool profile(RecvBuffer *b, guint32 list, guint32 i);
  bool profile_body(RecvBuffer *v, guint32 p, guint32 tag);
  bool components(RecvBuffer *b, guint32 parent);
  bool component(RecvBuffer *b, guint32 list, guint32 i);
  bool known_component(RecvBuffer *v, guint32 data, guint32 tag);
  bool raw_component(RecvBuffer *b, guint32 c, guint32 tag);
  bool decoded_component(RecvBuffer *v, guint32 data, guint32 tag);
  // Octets whose contents the readers do not read, at b: when known, its
  // fields (body(view, node)) inside the encapsulation node `encaps` where
  // they parse; otherwise the octets as node `octets`, noted as not decoded
  // when known.
  template <class Body>
  bool decoded_or_octets(RecvBuffer *b, guint32 parent, Field encaps, Field octets, bool known, Body body);
  bool code_set(RecvBuffer *v, guint32 data, Field which);
  bool ssl(RecvBuffer *v, guint32 data);
  bool policies(RecvBuffer *v, guint32 data);
  bool policy_value(RecvBuffer *v, guint32 data, guint32 type);
  bool csi_mechanisms(RecvBuffer *v, guint32 data);
  bool csi_mechanism(RecvBuffer *v, guint32 list, guint32 i);
  bool sec_trans(RecvBuffer *v, guint32 data, guint32 tag);

  Tree *t_;
  const guint8 *base_;
  RecvBuffer *top_;
  bool summary_;
  bool little_ = false;
  guint8 depth_ = 0;
  guint32 encaps_ = kNoNode;
  guint8 minor_ = 0;
  int soft_ = 0;
  bool soft_failed_ = false;
  Diagnostic soft_stop_{kNoNode, Remark::kNotDecoded};  // the first failure of the innermost attempt
};

Walker::Scope::Scope(Walker &w, RecvBuffer *b, guint32 n)
    : w_(w), little_(w.little_), depth_(w.depth_), encaps_(w.encaps_) {
  w.pad(b, 4, n, Field::kEncapsLength);
  const guint8 *at = MIN(b->read_pos, b->read_end);
  gsize left = cdr::left(b);
  guint32 len = 0;
  if (cdr::fits(b, 4)) {
    RecvBuffer probe = *b;
    cdr::get_ulong(&probe, &len);
  }
  w.node(n).offset = w.off(at);
  view = giop_recv_buffer_use_encaps_buf(b);
  if (!view) {
    if (left < 4)
      w.short_of(b, w.add(n, Field::kEncapsLength, Role::kValue, w.off(at), 0), 4);
    else if (len == 0)
      w.fail(n, Reason::kMalformed, "empty encapsulation: no byte-order octet", at);
    else
      w.past(b, n, len, at, left - 4);
    return;
  }
  w.leaf(n, Field::kEncapsLength, at, 4, len);
  Node &x = w.node(n);
  x.value = len;
  x.value_offset = w.off(at) + 4;
  x.value_length = len;
  w.little_ = cdr::little_endian(view);
  w.depth_++;
  w.encaps_ = n;
  const guint8 *bo = view->read_pos - 1;
  guint32 bo_node = w.leaf(n, Field::kByteOrder, bo, 1, *bo, Role::kByteOrder);
  if (*bo & ~1u) w.remark(bo_node == kNoNode ? n : bo_node, Remark::kByteOrderBits);
}

Walker::Scope::~Scope() {
  w_.little_ = little_;
  w_.depth_ = depth_;
  w_.encaps_ = encaps_;
  giop_recv_buffer_unuse(view);
}

void Walker::Scope::unread(guint32 parent, Field f) {
  if (view->read_pos >= view->read_end) return;
  guint32 u = w_.add(parent, f, Role::kUnread, w_.off(view->read_pos), gsize(view->read_end - view->read_pos));
  w_.node(u).complete = true;
  w_.remark(u, Remark::kUnread);
  view->read_pos = view->read_end;
}

bool Walker::fail(guint32 n, Reason r, const std::string &detail, const guint8 *at) {
  if (soft_) {
    // Its path is made now: the node goes when the attempt is taken back.
    if (!soft_failed_) {
      soft_stop_.detail = t_->path(n) + ": " + detail;
      soft_stop_.offset = off(at);
    }
    soft_failed_ = true;
    return false;
  }
  if (t_->ok()) t_->stop = {r, n, off(at), detail, pos(top_)};
  return false;
}

bool Walker::ulong(RecvBuffer *b, guint32 parent, Field f, guint32 *v, guint32 index) {
  pad(b, 4, parent, f);
  const guint8 *at = b->read_pos;
  if (!cdr::get_ulong(b, v)) return short_of(b, add(parent, f, Role::kValue, pos(b), 0, index), 4);
  leaf(parent, f, at, 4, *v, Role::kValue, index);
  return true;
}

bool Walker::ushort(RecvBuffer *b, guint32 parent, Field f, guint16 *v) {
  pad(b, 2, parent, f);
  const guint8 *at = b->read_pos;
  if (!cdr::get_ushort(b, v)) return short_of(b, add(parent, f, Role::kValue, pos(b), 0), 2);
  leaf(parent, f, at, 2, *v);
  return true;
}

bool Walker::boolean(RecvBuffer *b, guint32 parent, Field f) {
  if (!cdr::fits(b, 1)) return short_of(b, add(parent, f, Role::kValue, pos(b), 0), 1);
  leaf(parent, f, b->read_pos, 1, b->read_pos[0] != 0);
  b->read_pos++;
  return true;
}

bool Walker::run(RecvBuffer *b, guint32 n, bool string) {
  pad(b, 4, n, Field::kLength);
  const guint8 *length_at = MIN(b->read_pos, b->read_end);
  node(n).offset = off(length_at);
  guint32 len = 0;
  if (!cdr::get_ulong(b, &len)) return short_of(b, add(n, Field::kLength, Role::kValue, pos(b), 0), 4);
  leaf(n, Field::kLength, length_at, 4, len);
  if (string && len == 0) return fail(n, Reason::kMalformed, "length 0: a string holds at least its NUL", length_at);
  if (!cdr::run_fits(b, len)) return past(b, n, len, length_at, cdr::left(b));
  if (string && !string_ends_at_nul(n, b->read_pos, len)) return false;
  Node &x = node(n);
  x.value = len;
  x.value_offset = off(b->read_pos);
  x.value_length = len;
  b->read_pos += len;
  finish(n, b);
  return true;
}

bool Walker::string_ends_at_nul(guint32 n, const guint8 *s, guint32 len) {
  if (s[len - 1] != '\0') return fail(n, Reason::kMalformed, "the string does not end in NUL", s + len - 1);
  // A NUL inside would cut the string short for every reader of it.
  if (const void *nul = memchr(s, '\0', len - 1))
    return fail(n, Reason::kMalformed, "a NUL inside the string, before its last octet", static_cast<const guint8 *>(nul));
  return true;
}

bool Walker::version(RecvBuffer *v, guint32 profile) {
  if (!cdr::fits(v, 2)) return short_of(v, add(profile, Field::kIiopVersion, Role::kValue, pos(v), 0), 2);
  guint8 major = v->read_pos[0], minor = v->read_pos[1];
  if (major != 1 || minor > 2)
    return fail(add(profile, Field::kIiopVersion, Role::kValue, pos(v), 2), Reason::kMalformed,
                "unsupported IIOP version " + n2s(major) + "." + n2s(minor) + " (the readers take 1.0 to 1.2)",
                v->read_pos);
  leaf(profile, Field::kIiopVersion, v->read_pos, 2, major * 256u + minor);
  v->read_pos += 2;
  minor_ = minor;
  return true;
}

template <class Body>
bool Walker::attempt(guint32 parent, Body body, Diagnostic *why) {
  gsize nodes = t_->nodes.size(), remarks = t_->diagnostics.size();
  guint32 first = node(parent).first_child, last = node(parent).last_child;
  bool failed_before = soft_failed_;
  Diagnostic stop_before = std::move(soft_stop_);
  soft_stop_.detail.clear();
  soft_++;
  soft_failed_ = false;
  bool ok = body() && !soft_failed_;
  soft_--;
  soft_failed_ = failed_before;
  if (!ok && why) *why = std::move(soft_stop_);
  soft_stop_ = std::move(stop_before);
  if (!ok) {
    t_->nodes.resize(nodes);
    t_->diagnostics.resize(remarks);
    Node &p = node(parent);
    p.first_child = first;
    p.last_child = last;
    if (last != kNoNode) node(last).next_sibling = kNoNode;
  }
  return ok;
}

bool Walker::code_set(RecvBuffer *v, guint32 data, Field which) {
  pad(v, 4, data, which);
  guint32 cs = add(data, which, Role::kValue, pos(v), 0);
  if (!cdr::fits(v, 8)) return short_of(v, add(cs, Field::kNativeCodeSet, Role::kValue, pos(v), 0), 8);
  const guint8 *at = v->read_pos;
  leaf(cs, Field::kNativeCodeSet, at, 4, cdr::take_ulong_unaligned(v));
  guint32 count = cdr::take_ulong_unaligned(v);
  guint32 list = add(cs, Field::kConversionCodeSets, Role::kValue, off(at + 4), 4);
  node(list).value = count;
  leaf(list, Field::kCount, at + 4, 4, count);
  if (count && !cdr::run_fits(v, guint64(count) * 4))
    return fail(list, Reason::kPastContainer,
                n2s(count) + " code sets reach past the end of " + where(v) + " (" + n2s(cdr::left(v)) +
                    " octets left)",
                at + 4);
  // The readers skip the list; each is shown all the same.
  for (guint32 i = 0; i < count; i++) {
    const guint8 *c = v->read_pos;
    leaf(list, Field::kConversionCodeSet, c, 4, cdr::take_ulong_unaligned(v), Role::kValue, i);
  }
  finish(list, v);
  finish(cs, v);
  return true;
}

// Both layouts the reader accepts: the standard 8-octet one (three
// ushorts) and the module's own (two ulongs and a ushort, no padding).
bool Walker::ssl(RecvBuffer *v, guint32 data) {
  guint16 s = 0, r = 0, p = 0;
  if (cdr::left(v) + 1 == kStandardSslEncapsulation)
    return ushort(v, data, Field::kSslSupports, &s) && ushort(v, data, Field::kSslRequires, &r) &&
           ushort(v, data, Field::kSslPort, &p);
  pad(v, 4, data, Field::kPadding);
  if (!cdr::fits(v, 10)) return short_of(v, add(data, Field::kSslSupportsWide, Role::kValue, pos(v), 0), 10);
  const guint8 *at = v->read_pos;
  leaf(data, Field::kSslSupportsWide, at, 4, cdr::take_ulong_unaligned(v));
  leaf(data, Field::kSslRequiresWide, at + 4, 4, cdr::take_ulong_unaligned(v));
  leaf(data, Field::kSslPortPacked, at + 8, 2, cdr::take_ushort_unaligned(v));
  return true;
}

// The value of a policy of the types the walk knows, inside its
// encapsulation: Messaging's rebind mode, sync scope, priority ranges and
// hop limit, the bidirectional policy, ZIOP's compression policies.
bool Walker::policy_value(RecvBuffer *v, guint32 data, guint32 type) {
  guint16 x = 0;
  guint32 count = 0;
  switch (type) {
    case kRebindPolicyType:
      return ushort(v, data, Field::kRebindMode, &x);
    case kSyncScopePolicyType:
      return ushort(v, data, Field::kSyncScope, &x);
    case kRequestPriorityPolicyType:
    case kReplyPriorityPolicyType:
      return ushort(v, data, Field::kPriorityMin, &x) && ushort(v, data, Field::kPriorityMax, &x);
    case kMaxHopsPolicyType:
      return ushort(v, data, Field::kMaxHops, &x);
    case kBidirectionalPolicyType:
      return ushort(v, data, Field::kBidirectionalPolicy, &x);
    case kCompressionEnablingPolicyId:
      return boolean(v, data, Field::kCompressionEnabled);
    case kCompressionLowValuePolicyId:
      return ulong(v, data, Field::kCompressionLowValue, &count);
    default: {  // kCompressorIdLevelListPolicyId
      guint32 list;
      if (!sequence(v, data, Field::kCompressors, &list, &count)) return false;
      for (guint32 i = 0; i < count; i++) {
        guint32 c = add(list, Field::kCompressor, Role::kValue, pos(v), 0, i);
        if (!ushort(v, c, Field::kCompressorId, &x) || !ushort(v, c, Field::kCompressionLevel, &x)) return false;
        finish(c, v);
      }
      finish(list, v);
      return true;
    }
  }
}

// sequence<PolicyValue>: each a policy type and its CDR octets, an
// encapsulation of the policy's value.
bool Walker::policies(RecvBuffer *v, guint32 data) {
  guint32 list = add(data, Field::kPolicies, Role::kValue, pos(v), 0), count = 0;
  if (!ulong(v, list, Field::kCount, &count)) return false;
  for (guint32 i = 0; i < count; i++) {
    guint32 p = add(list, Field::kPolicy, Role::kValue, pos(v), 0, i), type = 0;
    if (!ulong(v, p, Field::kPolicyType, &type)) return false;
    bool known = (type >= kRebindPolicyType && type <= kReplyPriorityPolicyType) || type == kMaxHopsPolicyType ||
                 type == kBidirectionalPolicyType ||
                 (type >= kCompressionEnablingPolicyId && type <= kCompressionLowValuePolicyId);
    if (!decoded_or_octets(v, p, Field::kPolicyData, Field::kPolicyValue, known,
                           [&](RecvBuffer *in, guint32 value) { return policy_value(in, value, type); }))
      return false;
    finish(p, v);
  }
  finish(list, v);
  return true;
}

bool Walker::csi_mechanism(RecvBuffer *v, guint32 list, guint32 i) {
  guint32 m = add(list, Field::kCsiMechanism, Role::kValue, pos(v), 0, i), tag = 0, syntax = 0, count = 0, types = 0;
  guint16 x = 0;
  if (!ushort(v, m, Field::kCsiTargetRequires, &x)) return false;
  guint32 transport = add(m, Field::kCsiTransportMech, Role::kValue, pos(v), 0);
  if (!ulong(v, transport, Field::kCsiTransportTag, &tag) ||
      !decoded_or_octets(v, transport, Field::kCsiTransportEncaps, Field::kCsiTransportData,
                         tag == kTagTlsSecTrans || tag == kTagSeciopSecTrans,
                         [&](RecvBuffer *in, guint32 data) { return sec_trans(in, data, tag); }))
    return false;
  finish(transport, v);
  guint32 as = add(m, Field::kCsiAsContext, Role::kValue, pos(v), 0);
  if (!ushort(v, as, Field::kCsiTargetSupports, &x) || !ushort(v, as, Field::kCsiTargetRequires, &x) ||
      !octets(v, as, Field::kCsiClientAuthMech) || !octets(v, as, Field::kCsiTargetName))
    return false;
  finish(as, v);
  guint32 sas = add(m, Field::kCsiSasContext, Role::kValue, pos(v), 0);
  if (!ushort(v, sas, Field::kCsiTargetSupports, &x) || !ushort(v, sas, Field::kCsiTargetRequires, &x)) return false;
  guint32 auths = add(sas, Field::kCsiAuthorities, Role::kValue, pos(v), 0);
  if (!ulong(v, auths, Field::kCount, &count)) return false;
  for (guint32 k = 0; k < count; k++) {
    guint32 a = add(auths, Field::kCsiAuthority, Role::kValue, pos(v), 0, k);
    if (!ulong(v, a, Field::kCsiSyntax, &syntax) || !octets(v, a, Field::kCsiAuthorityName)) return false;
    finish(a, v);
  }
  finish(auths, v);
  guint32 naming = add(sas, Field::kCsiNamingMechs, Role::kValue, pos(v), 0);
  if (!ulong(v, naming, Field::kCount, &count)) return false;
  for (guint32 k = 0; k < count; k++)
    if (!octets(v, naming, Field::kCsiNamingMech, k)) return false;
  finish(naming, v);
  if (!ulong(v, sas, Field::kCsiIdentityTypes, &types)) return false;
  finish(sas, v);
  finish(m, v);
  return true;
}

// TLS_SEC_TRANS (target_supports, target_requires, the addresses) and
// SECIOP_SEC_TRANS (the same with a mechanism OID and target name before
// the addresses): where a client of the mechanism connects.
bool Walker::sec_trans(RecvBuffer *v, guint32 data, guint32 tag) {
  guint16 x = 0;
  if (!ushort(v, data, Field::kCsiTargetSupports, &x) || !ushort(v, data, Field::kCsiTargetRequires, &x))
    return false;
  if (tag == kTagSeciopSecTrans && (!octets(v, data, Field::kCsiMechOid) || !octets(v, data, Field::kCsiTargetName)))
    return false;
  guint32 list, count = 0;
  if (!sequence(v, data, Field::kCsiAddresses, &list, &count)) return false;
  for (guint32 i = 0; i < count; i++) {
    guint32 a = add(list, Field::kCsiAddress, Role::kValue, pos(v), 0, i);
    if (!string(v, a, Field::kCsiAddressHost) || !ushort(v, a, Field::kCsiAddressPort, &x)) return false;
    finish(a, v);
  }
  finish(list, v);
  return true;
}

// CompoundSecMechList: a boolean right behind the byte-order octet, then
// the mechanisms.
bool Walker::csi_mechanisms(RecvBuffer *v, guint32 data) {
  if (!boolean(v, data, Field::kCsiStateful)) return false;
  guint32 list, count = 0;
  if (!sequence(v, data, Field::kCsiMechanisms, &list, &count)) return false;
  for (guint32 i = 0; i < count; i++)
    if (!csi_mechanism(v, list, i)) return false;
  finish(list, v);
  return true;
}

bool Walker::decoded_component(RecvBuffer *v, guint32 data, guint32 tag) {
  guint32 id = 0;
  guint16 port = 0;
  switch (tag) {
    case kTagOrbType:
      return ulong(v, data, Field::kOrbType, &id);
    case kTagAlternateIiopAddress:
      return string(v, data, Field::kAlternateHost) && ushort(v, data, Field::kAlternatePort, &port);
    case kTagPolicies:
      return policies(v, data);
    case kTagOmniorbUnixTrans:
      return string(v, data, Field::kUnixHost) && string(v, data, Field::kUnixPath);
    case kTagJavaCodebase:
      return string(v, data, Field::kJavaCodebase);
    default:  // kTagCsiSecMechList
      return csi_mechanisms(v, data);
  }
}

// A component the readers keep as raw octets: for the standard ones whose
// layout is known, its fields are decoded when they parse; otherwise, and
// for every other tag, it is its octets. Either way the reference is valid.
bool Walker::raw_component(RecvBuffer *b, guint32 c, guint32 tag) {
  bool known = tag == kTagOrbType || tag == kTagAlternateIiopAddress || tag == kTagPolicies ||
               tag == kTagCsiSecMechList || tag == kTagOmniorbUnixTrans || tag == kTagJavaCodebase;
  return decoded_or_octets(b, c, Field::kComponentData, Field::kComponentRaw, known,
                           [&](RecvBuffer *v, guint32 data) { return decoded_component(v, data, tag); });
}

template <class Body>
bool Walker::decoded_or_octets(RecvBuffer *b, guint32 parent, Field encaps, Field octets, bool known, Body body) {
  Diagnostic why{kNoNode, Remark::kNotDecoded};
  if (known) {
    RecvBuffer probe = *b;
    bool decoded = attempt(parent, [&] {
      guint32 data = add(parent, encaps, Role::kValue, pos(&probe), 0);
      Scope s(*this, &probe, data);
      if (!s || !body(s.view, data)) return false;
      s.unread(data, Field::kComponentExtra);
      finish(data, &probe);
      return true;
    }, &why);
    if (decoded) {
      b->read_pos = probe.read_pos;
      return true;
    }
  }
  guint32 raw = add(parent, octets, Role::kValue, pos(b), 0);
  if (!run(b, raw, false)) return false;
  if (known) {
    why.node = raw;
    t_->diagnostics.push_back(std::move(why));
  }
  return true;
}

bool Walker::known_component(RecvBuffer *v, guint32 data, guint32 tag) {
  if (tag == IOP_TAG_CODE_SETS) return code_set(v, data, Field::kCodeSetsChar) && code_set(v, data, Field::kCodeSetsWchar);
  if (tag == IOP_TAG_GENERIC_SSL_SEC_TRANS) return string(v, data, Field::kGenericSslService);
  return ssl(v, data);
}

bool Walker::component(RecvBuffer *b, guint32 list, guint32 i) {
  guint32 c = add(list, Field::kComponent, Role::kValue, pos(b), 0, i), tag = 0;
  if (!ulong(b, c, Field::kComponentTag, &tag)) return false;
  node(c).value = tag;
  node(c).offset = pos(b) - 4;
  bool ok;
  if (tag == IOP_TAG_COMPLETE_OBJECT_KEY) {
    ok = octets(b, c, Field::kComponentKey);
  } else if (tag == IOP_TAG_CODE_SETS || tag == IOP_TAG_SSL_SEC_TRANS || tag == IOP_TAG_GENERIC_SSL_SEC_TRANS) {
    guint32 data = add(c, Field::kComponentData, Role::kValue, pos(b), 0);
    Scope s(*this, b, data);
    ok = s && known_component(s.view, data, tag);
    if (ok) {
      s.unread(data, Field::kComponentUnread);
      finish(data, b);
    }
  } else {
    ok = raw_component(b, c, tag);
  }
  if (ok) finish(c, b);
  return ok;
}

bool Walker::components(RecvBuffer *b, guint32 parent) {
  guint32 list, count = 0;
  if (!sequence(b, parent, Field::kComponents, &list, &count)) return false;
  for (guint32 i = 0; i < count; i++)
    if (!component(b, list, i)) return false;
  finish(list, b);
  return true;
}

bool Walker::iiop(RecvBuffer *v, guint32 p) {
  guint16 port = 0;
  if (!version(v, p) || !string(v, p, Field::kHost) || !ushort(v, p, Field::kPort, &port) ||
      !octets(v, p, Field::kObjectKey))
    return false;
  if (minor_ != 0) return components(v, p);
  // A standard 1.0 profile ends with its key. Octets behind it are its
  // component list when they read as one, as the readers take them (this
  // module writes one there); otherwise they stay behind the key, kept.
  if (cdr::left(v) == 0) return true;
  RecvBuffer probe = *v;
  if (attempt(p, [&] { return components(&probe, p); })) v->read_pos = probe.read_pos;
  return true;
}

bool Walker::profile_body(RecvBuffer *v, guint32 p, guint32 tag) {
  guint16 port = 0;
  switch (tag) {
    case IOP_TAG_INTERNET_IOP:
      return iiop(v, p);
    case IOP_TAG_GENERIC_IOP:
      return version(v, p) && string(v, p, Field::kProtocolName) && string(v, p, Field::kHost) &&
             string(v, p, Field::kService) && components(v, p);
    case IOP_TAG_MULTIPLE_COMPONENTS:
      return components(v, p);
    default:  // IOP_TAG_BRENK_SPECIFIC
      if (!cdr::fits(v, 2)) return short_of(v, add(p, Field::kVendorFixed, Role::kValue, pos(v), 0), 2);
      leaf(p, Field::kVendorFixed, v->read_pos, 2, 0);
      v->read_pos += 2;
      return string(v, p, Field::kSocketPath) && ushort(v, p, Field::kIp6Port, &port) &&
             octets(v, p, Field::kObjectKey);
  }
}

bool Walker::profile(RecvBuffer *b, guint32 list, guint32 i) {
  guint32 p = add(list, Field::kProfile, Role::kValue, pos(b), 0, i), tag = 0;
  if (!ulong(b, p, Field::kProfileTag, &tag)) return false;
  node(p).value = tag;
  node(p).offset = pos(b) - 4;
  bool ok;
  if (tag != IOP_TAG_INTERNET_IOP && tag != IOP_TAG_MULTIPLE_COMPONENTS && tag != IOP_TAG_GENERIC_IOP &&
      tag != IOP_TAG_BRENK_SPECIFIC) {
    ok = octets(b, p, Field::kProfileRaw);
  } else {
    guint32 data = add(p, Field::kProfileData, Role::kValue, pos(b), 0);
    Scope s(*this, b, data);
    minor_ = 0;
    ok = s && profile_body(s.view, p, tag);
    if (ok) {
      // What stays behind a 1.0 profile's key is kept by the readers.
      bool kept = tag == IOP_TAG_INTERNET_IOP && minor_ == 0 && t_->child(p, Field::kComponents) == kNoNode;
      s.unread(p, kept ? Field::kIiop10Tail : Field::kProfileUnread);
      finish(data, b);
    }
  }
  if (ok) finish(p, b);
  return ok;
}

void Walker::reference() {
  RecvBuffer *b = top_;
  guint32 root = add(kNoNode, Field::kReference, Role::kValue, 0, t_->size);
  little_ = cdr::little_endian(b);
  guint32 bo = leaf(root, Field::kByteOrder, base_, 1, *base_, Role::kByteOrder);
  if (*base_ & ~1u) remark(bo == kNoNode ? root : bo, Remark::kByteOrderBits);

  guint32 type_id = add(root, Field::kTypeId, Role::kValue, pos(b), 0), id_len = 0, count = 0;
  pad(b, 4, type_id, Field::kLength);
  const guint8 *length_at = MIN(b->read_pos, b->read_end);
  node(type_id).offset = off(length_at);
  if (!cdr::get_ulong(b, &id_len)) {
    short_of(b, add(type_id, Field::kLength, Role::kValue, pos(b), 0), 4);
    return;
  }
  leaf(type_id, Field::kLength, length_at, 4, id_len);
  if (!cdr::run_fits(b, id_len)) {
    past(b, type_id, id_len, length_at, cdr::left(b));
    return;
  }
  const guint8 *id = b->read_pos;
  {
    Node &t = node(type_id);
    t.value = id_len;
    t.value_offset = off(id);
    t.value_length = id_len;
  }
  b->read_pos += id_len;
  finish(type_id, b);

  guint32 profiles;
  if (!sequence(b, root, Field::kProfiles, &profiles, &count)) return;
  if ((id_len == 0 || id[0] == '\0') && count == 0) {
    node(add(root, Field::kNil, Role::kValue, pos(b), 0)).complete = true;
  } else if (id_len == 0) {
    fail(type_id, Reason::kMalformed, "length 0: a reference that is not nil needs a type id", length_at);
    return;
  } else if (!string_ends_at_nul(type_id, id, id_len)) {
    return;
  } else {
    for (guint32 i = 0; i < count; i++)
      if (!profile(b, profiles, i)) return;
  }
  finish(profiles, b);
  if (b->read_pos < b->read_end) {
    guint32 behind = add(root, Field::kBehind, Role::kBehind, pos(b), gsize(b->read_end - b->read_pos));
    node(behind).complete = true;
    remark(behind, Remark::kBehind);
  }
  node(root).complete = true;
}

}  // namespace

Tree walk(const guint8 *octets, gsize len, Detail detail) {
  Tree t;
  walk_into(&t, octets, len, detail);
  return t;
}

void walk_into(Tree *tree, const guint8 *octets, gsize len, Detail detail) {
  RecvBuffer *buf = giop_recv_buffer_new_encapsulation(octets, len);
  walk_into(tree, buf, octets, len, detail);
  giop_recv_buffer_unuse(buf);
}

void walk_into(Tree *tree, const RecvBuffer *buf, const guint8 *octets, gsize len, Detail detail) {
  Tree &t = *tree;
  t.octets = octets;
  t.size = len;
  t.nodes.clear();
  t.diagnostics.clear();
  t.stop = {};
  if (!buf) {
    Node root;
    root.field = Field::kReference;
    t.nodes.push_back(root);
    Node bo;
    bo.field = Field::kByteOrder;
    bo.parent = 0;
    t.nodes.push_back(bo);
    t.nodes[0].first_child = t.nodes[0].last_child = 1;
    t.stop = {Reason::kTruncated, 1, 0, "no octets", 0};
    return;
  }
  // A typical reference has a few dozen items.
  t.nodes.reserve(64);
  // The walk moves a cursor of its own over the buffer's octets.
  RecvBuffer top = *buf;
  Walker w(&t, &top, detail);
  w.reference();
}

}  // namespace ior::wire
