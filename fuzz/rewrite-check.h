/* The checks of `ior rewrite` on one reference, shared by the rewrite
 * harness and the suite that replays its corpus. An input is a reference
 * as an encapsulation, its byte-order octet first. For one the walk reads:
 *   - written again with no edit, it comes back octet for octet;
 *   - with an edit (a new host, port and SSL port), the module's reader
 *     reads the output; the walks of input and output, item by item, differ
 *     only in the address fields (hosts, ports, the alternates dropped and
 *     the counts of the lists they left, the address family a generic
 *     profile is named for) and in the framing the walk checks itself
 *     (lengths, padding);
 *   - rewriting the output with the same edit gives it back unchanged.
 * Which alternates go is worked out here from the addresses, not taken
 * from the rewrite. Header-only; the tool's code is linked by the caller. */
#ifndef IOP_FUZZ_REWRITE_CHECK_H
#define IOP_FUZZ_REWRITE_CHECK_H

#include <cstring>
#include <string>
#include <vector>

#include <glib.h>

#include "common/address-family.h"
#include "iop/iop-profiles.h"
#include "ref/rewrite.h"
#include "view/explain-text.h"
#include "wire/tags.h"
#include "wire/walk.h"

namespace iop_fuzz {

struct RewriteEdit {
  const char *host;
  int port, ssl_port;
};

// Two hosts whose lengths move what follows them by different amounts, and
// an address of each family, which relabels the generic profiles named for
// the other.
inline constexpr RewriteEdit kRewriteEdits[] = {
    {"rewritten.example", 4242, 4443}, {"h", 1, 2}, {"192.0.2.1", 3, 4}, {"2001:db8::1", 5, 6}};

class RewriteCheck {
 public:
  RewriteCheck(const ior::wire::Tree &in, const ior::wire::Tree &out, const RewriteEdit &e) : in_(in), out_(out), e_(e) {}

  // "" when the output's items are the input's with the addresses moved.
  std::string compare() {
    std::vector<guint32> a = items(in_, true), b = items(out_, false);
    gsize k = 0;
    for (; k < a.size() && k < b.size(); k++) {
      std::string why = item(a[k], b[k]);
      if (!why.empty()) return in_.path(a[k]) + " (octet " + std::to_string(in_[a[k]].offset) + "): " + why;
    }
    if (k < a.size()) return "the output ends before " + in_.path(a[k]);
    if (k < b.size()) return "the output has more: " + out_.path(b[k]);
    return "";
  }

 private:
  using Field = ior::wire::Field;
  using Node = ior::wire::Node;
  using Tree = ior::wire::Tree;

  static guint32 up_to(const Tree &t, guint32 n, Field f) {
    while (n != ior::wire::kNoNode && t[n].field != f) n = t[n].parent;
    return n;
  }
  static guint32 tag_of(const Tree &t, guint32 n, Field f) {
    guint32 c = up_to(t, n, f);
    return c == ior::wire::kNoNode ? G_MAXUINT32 : guint32(t[c].value);
  }
  static guint32 value_of(const Tree &t, guint32 parent, Field f) { return guint32(t[t.child(parent, f)].value); }

  // An alternate whose new address, host and port as given, is its IIOP
  // profile's new one while its old one was not the profile's old one. A
  // profile of port 0 keeps it, so no alternate can repeat it.
  bool dropped(guint32 c) const {
    if (in_[c].value != ior::wire::kTagAlternateIiopAddress) return false;
    guint32 data = in_.child(c, Field::kComponentData), p = up_to(in_, c, Field::kProfile);
    if (data == ior::wire::kNoNode || in_[p].value != IOP_TAG_INTERNET_IOP) return false;
    guint32 port = value_of(in_, p, Field::kPort);
    if (port == 0) return false;
    return !(in_.text(in_.child(data, Field::kAlternateHost)) == in_.text(in_.child(p, Field::kHost)) &&
             value_of(in_, data, Field::kAlternatePort) == port);
  }

  // The items with octets, in the order of the octets, without padding,
  // and on the input side without the alternates that go.
  std::vector<guint32> items(const Tree &t, bool input) const {
    std::vector<guint32> out;
    for (guint32 i : ior::view::explain_lines(t)) {
      if (t[i].role == ior::wire::Role::kPadding) continue;
      guint32 c = up_to(t, i, Field::kComponent);
      if (input && c != ior::wire::kNoNode && dropped(c)) continue;
      out.push_back(i);
    }
    return out;
  }

  // Whether a node is a host the rewrite moves: a profile's in an IIOP or
  // generic profile, an alternate's where it decodes.
  static bool moved_host(const Tree &t, guint32 n) {
    if (t[n].field == Field::kAlternateHost) return true;
    if (t[n].field != Field::kHost) return false;
    guint32 tag = tag_of(t, n, Field::kProfile);
    return tag == IOP_TAG_INTERNET_IOP || tag == IOP_TAG_GENERIC_IOP;
  }

  // A generic profile named for an address family takes the new host's
  // where that is an address.
  std::string protocol_name(const std::string &old) const {
    int family = address_family(e_.host);
    if (!family || (old != "IPv4" && old != "IPv6")) return old;
    return "IPv" + std::to_string(family);
  }

  // What the output should hold where the input holds node n: a number, or
  // G_MAXUINT64 for "the same octets".
  guint64 expected(guint32 n) const {
    const Node &x = in_[n];
    switch (x.field) {
      case Field::kPort:
        if (tag_of(in_, n, Field::kProfile) != IOP_TAG_INTERNET_IOP) break;
        return x.value == 0 ? 0 : guint64(e_.port);
      case Field::kAlternatePort:
        return guint64(e_.port);
      case Field::kSslPort:
      case Field::kSslPortPacked:
        if (tag_of(in_, n, Field::kComponent) != IOP_TAG_SSL_SEC_TRANS) break;
        return guint64(e_.ssl_port);
      case Field::kCount: {
        if (in_[x.parent].field != Field::kComponents) break;
        guint64 kept = 0;
        for (guint32 c : ior::wire::children(in_, x.parent))
          if (in_[c].field == Field::kComponent && !dropped(c)) kept++;
        return kept;
      }
      default:
        break;
    }
    return G_MAXUINT64;
  }

  std::string item(guint32 i, guint32 o) const {
    const Node &x = in_[i], &y = out_[o];
    if (x.field != y.field || x.role != y.role)
      return std::string("holds ") + ior::wire::field_info(y.field).name + " where the input holds " +
             ior::wire::field_info(x.field).name;
    if (x.little != y.little || x.depth != y.depth) return "byte order or depth changed";
    // Lengths are the walk's to check: the output read, and every item
    // behind a wrong one would have moved.
    if (x.field == Field::kEncapsLength || (x.field == Field::kLength && moved_host(in_, x.parent))) return "";
    if (moved_host(in_, i)) return out_.text(o) == e_.host ? "" : "host \"" + out_.text(o) + "\" not the new one";
    if (x.field == Field::kProtocolName) {
      std::string want = protocol_name(in_.text(i));
      return out_.text(o) == want ? "" : "protocol name \"" + out_.text(o) + "\" where \"" + want + "\" was due";
    }
    guint64 want = expected(i);
    if (want != G_MAXUINT64)
      return y.value == want ? "" : "value " + std::to_string(y.value) + " where " + std::to_string(want) + " was due";
    auto [ia, il] = ior::view::explain_span(in_, i);
    auto [oa, ol] = ior::view::explain_span(out_, o);
    if (il != ol || memcmp(in_.octets + ia, out_.octets + oa, il) != 0) return "octets changed";
    return "";
  }

  const Tree &in_, &out_;
  RewriteEdit e_;
};

inline std::string bytes_text(GBytes *b) {
  gsize n;
  auto *p = static_cast<const char *>(g_bytes_get_data(b, &n));
  return std::string(p, n);
}

// Whether the module's reader takes the octets, its records released.
inline bool reader_accepts(const std::string &octets) {
  RecvBuffer *buf = giop_recv_buffer_new_encapsulation(reinterpret_cast<const guint8 *>(octets.data()), octets.size());
  if (!buf) return false;
  char *type_id = nullptr;
  GSList *profiles = nullptr;
  bool ok = !Brenk_demarshal_IOR(nullptr, buf, &type_id, &profiles);
  if (ok) IOP_delete_profiles(nullptr, &profiles);
  giop_recv_buffer_unuse(buf);
  return ok;
}

// "" when every property holds for the input, else the first that does not.
inline std::string check_rewrite_input(const guint8 *data, gsize size) {
  ior::wire::Tree in = ior::wire::walk(data, size);
  if (!in.ok()) return "";
  std::string input(reinterpret_cast<const char *>(data), size);
  GError *error = nullptr;
  GBytes *same = ior_rewrite_tree(in, RewriteOptions{}, &error);
  if (!same) {
    std::string why = "no edit: " + std::string(error->message);
    g_error_free(error);
    return why;
  }
  bool identical = bytes_text(same) == input;
  g_bytes_unref(same);
  if (!identical) return "no edit: the octets changed";

  for (const RewriteEdit &e : kRewriteEdits) {
    RewriteOptions opts;
    opts.host = e.host;
    opts.port = e.port;
    opts.ssl_port = e.ssl_port;
    std::string edit = std::string("--host ") + e.host + ": ";
    GBytes *b = ior_rewrite_tree(in, opts, &error);
    if (!b) {
      std::string why = edit + error->message;
      g_error_free(error);
      return why;
    }
    std::string output = bytes_text(b);
    g_bytes_unref(b);
    if (!reader_accepts(output)) return edit + "the module's reader refuses the output";
    ior::wire::Tree out = ior::wire::walk(reinterpret_cast<const guint8 *>(output.data()), output.size());
    if (!out.ok()) return edit + "the output does not walk: " + out.stop_message();
    std::string why = RewriteCheck(in, out, e).compare();
    if (!why.empty()) return edit + why;
    GBytes *again = ior_rewrite_tree(out, opts, &error);
    if (!again) {
      why = edit + "again: " + error->message;
      g_error_free(error);
      return why;
    }
    identical = bytes_text(again) == output;
    g_bytes_unref(again);
    if (!identical) return edit + "a second rewrite changed the output";
  }
  return "";
}

}  // namespace iop_fuzz

#endif
