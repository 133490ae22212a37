#include "ref/rewrite.h"

#include <cstring>
#include <vector>

#include "common/address-family.h"
#include "common/errors.h"
#include "common/text-escape.h"
#include "iop/iop-profiles.h"
#include "wire/tags.h"
#include "wire/walk.h"

namespace {

using ior::wire::children;
using ior::wire::Field;
using ior::wire::field_info;
using ior::wire::Kind;
using ior::wire::kNoNode;
using ior::wire::Node;
using ior::wire::Role;
using ior::wire::Tree;

// What becomes of one node of the tree.
struct Edit {
  enum Kind : guint8 { kKeep, kDrop, kText, kNumber };
  Kind kind = kKeep;
  guint32 value = 0;               // kNumber: the new value, written in the node's width
  const std::string *text = nullptr;  // kText: the string's new text
};

// The protocol names of the generic profiles that name an address family.
const std::string kIPv4 = "IPv4", kIPv6 = "IPv6";

// "host:port", the host escaped, an IPv6 address in brackets.
std::string address_said(const std::string &host, guint32 port) {
  std::string h = text_escape(host.c_str());
  return (address_family(host.c_str()) == 6 ? "[" + h + "]" : h) + ":" + std::to_string(port);
}

struct Address {
  std::string host;
  guint32 port = 0;
  bool operator==(const Address &o) const { return host == o.host && port == o.port; }
};

// Decides the edits: which hosts and ports change, which alternates go,
// which counts shrink. It only marks nodes; the Emitter writes.
class Planner {
 public:
  Planner(const Tree &t, const RewriteOptions &o, std::vector<RewriteNote> *notes)
      : t_(t), opts_(o), edits_(t.nodes.size()), notes_(notes), family_(address_family(o.host.c_str())) {}

  std::vector<Edit> plan() {
    // Nodes come in the order of their octets, each profile before
    // everything in it: the components met after a profile are its own,
    // wherever in it they lie (a 1.1 profile's list, a 1.0 profile's tail
    // when that is read as one).
    for (guint32 i = 0; i < t_.nodes.size(); i++) {
      const Node &n = t_[i];
      if (n.role != Role::kValue) continue;
      if (n.field == Field::kProfile) {
        said_dropped();
        profile(i);
      }
      if (n.field == Field::kComponent) component(i);
    }
    said_dropped();
    return std::move(edits_);
  }

 private:
  std::string host_or(const std::string &old) const { return opts_.host.empty() ? old : opts_.host; }

  void number(guint32 node, guint32 v) {
    if (v != t_[node].value) edits_[node] = {Edit::kNumber, v};
  }
  void host(guint32 node) {
    if (node != kNoNode && !opts_.host.empty()) edits_[node] = {Edit::kText, 0, &opts_.host};
  }
  void note(guint32 node, std::string text) {
    if (notes_) notes_->push_back({node, std::move(text)});
  }

  // A generic profile that names the family of its host keeps naming the
  // new host's: "IPv6" beside an IPv4 address is a profile no client can
  // connect through, while relabelled it is the address asked for, over
  // the family it is written in. A host name may be either: it keeps the
  // label.
  void relabel(guint32 p) {
    guint32 name = t_.child(p, Field::kProtocolName);
    if (name == kNoNode || !family_) return;
    std::string old = t_.text(name);
    const std::string &now = family_ == 4 ? kIPv4 : kIPv6;
    if ((old != kIPv4 && old != kIPv6) || old == now) return;
    edits_[name] = {Edit::kText, 0, &now};
    note(name,
         "\"" + old + "\" becomes \"" + now + "\", the family of the new host " + text_escape(opts_.host.c_str()));
  }

  // The alternates of the profile just planned that went, in one note.
  void said_dropped() {
    if (dropped_ == 0) return;
    std::string list;
    for (const std::string &a : shown_) list += (list.empty() ? "" : ", ") + a;
    if (dropped_ > kShown) list += " and " + std::to_string(dropped_ - kShown) + " more";
    note(profile_, std::string(dropped_ == 1 ? "its alternate address " : "its alternate addresses ") + list +
                       (dropped_ == 1 ? " would repeat" : " would each repeat") + " its new address " +
                       address_said(own_new_.host, own_new_.port) + ": dropped");
    dropped_ = 0;
    shown_.clear();
  }

  void profile(guint32 p) {
    auto tag = guint32(t_[p].value);
    iiop_ = tag == IOP_TAG_INTERNET_IOP;
    profile_ = p;
    if (tag != IOP_TAG_INTERNET_IOP && tag != IOP_TAG_GENERIC_IOP) return;
    guint32 h = t_.child(p, Field::kHost);
    host(h);
    if (!iiop_) {
      relabel(p);
      return;
    }
    guint32 port = t_.child(p, Field::kPort);
    own_old_ = {t_.text(h), guint32(t_[port].value)};
    // An SSL-only profile keeps port 0: a port there would open a plain
    // listener the server does not have.
    own_new_ = {host_or(own_old_.host), opts_.port >= 0 && own_old_.port != 0 ? guint32(opts_.port) : own_old_.port};
    number(port, own_new_.port);
  }

  void component(guint32 c) {
    auto tag = guint32(t_[c].value);
    // A component the walk keeps as octets (one that does not decode) has
    // no fields to edit: it stays as received.
    guint32 data = t_.child(c, Field::kComponentData);
    if (data == kNoNode) return;
    if (tag == ior::wire::kTagAlternateIiopAddress) {
      alternate(c, data);
    } else if (tag == IOP_TAG_SSL_SEC_TRANS && opts_.ssl_port >= 0) {
      guint32 port = t_.ssl_port(data);
      if (port != kNoNode) number(port, guint32(opts_.ssl_port));
    }
  }

  // An alternate moves like its profile; one that would then repeat the
  // IIOP profile's own new address is dropped, unless it repeated the old
  // one already (a server that lists its own address on purpose).
  void alternate(guint32 c, guint32 data) {
    guint32 h = t_.child(data, Field::kAlternateHost), port = t_.child(data, Field::kAlternatePort);
    if (h == kNoNode || port == kNoNode) return;
    Address old{t_.text(h), guint32(t_[port].value)};
    Address now{host_or(old.host), opts_.port >= 0 ? guint32(opts_.port) : old.port};
    if (iiop_ && now == own_new_ && !(old == own_old_)) {
      edits_[c].kind = Edit::kDrop;
      if (dropped_++ < kShown) shown_.push_back(address_said(old.host, old.port));
      guint32 count = t_.child(t_[c].parent, Field::kCount);
      Edit &e = edits_[count];
      if (e.kind != Edit::kNumber) e = {Edit::kNumber, guint32(t_[count].value)};
      e.value--;
      return;
    }
    host(h);
    number(port, now.port);
  }

  static constexpr gsize kShown = 3;  // alternates named in a note; the rest counted

  const Tree &t_;
  const RewriteOptions &opts_;
  std::vector<Edit> edits_;
  std::vector<RewriteNote> *notes_;
  int family_;  // of the new host: 4, 6, or 0 for a name
  bool iiop_ = false;  // the profile being planned
  guint32 profile_ = kNoNode;
  Address own_old_, own_new_;
  gsize dropped_ = 0;               // its alternates that go
  std::vector<std::string> shown_;  // the first kShown of them, said
};

// Writes the tree again with its edits, item by item in the order of the
// octets: an item that keeps its value is copied from the input, an edited
// one written in the byte order of the data it lies in. An encapsulation's
// length is reserved where it stands and filled in when the first item
// outside it comes (or the end), as Go's cryptobyte builder does; counts
// and string lengths come from the edits.
class Emitter {
 public:
  Emitter(const Tree &t, const std::vector<Edit> &e) : t_(t), edits_(e) {
    out_.reserve(t.size + 64);
  }

  std::vector<guint8> emit() {
    visit(0);
    while (!open_.empty()) close();
    return std::move(out_);
  }

 private:
  // An encapsulation being written: its node, where its length goes, and
  // where its byte-order octet is (alignment counts from there).
  struct Open {
    guint32 node;
    gsize slot, base;
    bool little;  // the order of the length: that of the data around it
  };

  static bool is_run(const Node &n) {
    Kind k = field_info(n.field).kind;
    return n.role == Role::kValue && (k == Kind::kString || k == Kind::kOctets);
  }
  static gsize alignment(const Node &n) {
    switch (field_info(n.field).kind) {
      case Kind::kULong:
        return 4;
      case Kind::kUShort:
        return 2;
      default:
        return 1;
    }
  }

  void copy(gsize offset, gsize length) { out_.insert(out_.end(), t_.octets + offset, t_.octets + offset + length); }
  void put(guint32 v, gsize width, bool little) {
    for (gsize k = 0; k < width; k++) out_.push_back(guint8(little ? v >> (8 * k) : v >> (8 * (width - 1 - k))));
  }
  void fill(gsize at, guint32 v, bool little) {
    for (gsize k = 0; k < 4; k++) out_[at + k] = guint8(little ? v >> (8 * k) : v >> (8 * (3 - k)));
  }

  void close() {
    const Open &o = open_.back();
    fill(o.slot, guint32(out_.size() - o.base), o.little);
    open_.pop_back();
  }

  // The padding before an item aligned to n: the input's octets where the
  // output needs as many there, zeros otherwise.
  void align(gsize n) {
    gsize base = open_.empty() ? 0 : open_.back().base;
    gsize need = (n - (out_.size() - base) % n) % n;
    if (pad_ != kNoNode && t_[pad_].length == need)
      copy(t_[pad_].offset, need);
    else
      out_.insert(out_.end(), need, 0);
    pad_ = kNoNode;
  }

  void visit(guint32 i) {
    const Node &n = t_[i];
    if (edits_[i].kind == Edit::kDrop) return;
    if (n.first_child == kNoNode) {
      item(i);
      return;
    }
    for (guint32 c : children(t_, i)) visit(c);
    // A run's length (and the padding before it) are its children; its
    // contents come behind them.
    if (is_run(n)) contents(i);
  }

  void contents(guint32 i) {
    const Node &n = t_[i];
    if (edits_[i].kind == Edit::kText) {
      const std::string &text = *edits_[i].text;
      out_.insert(out_.end(), text.begin(), text.end());
      out_.push_back(0);
    } else {
      copy(n.value_offset, n.value_length);
    }
  }

  // An item of no children: a number, a length or count, padding, a
  // byte-order octet, or octets no reader reads.
  void item(guint32 i) {
    const Node &n = t_[i];
    while (!open_.empty() && open_.back().node != n.encaps) close();
    if (n.role == Role::kPadding) {
      pad_ = i;
      return;
    }
    if (n.role != Role::kValue) {  // a byte-order octet, octets unread or behind
      pad_ = kNoNode;
      copy(n.offset, n.length);
      return;
    }
    align(alignment(n));
    if (n.field == Field::kEncapsLength) {
      gsize slot = out_.size();
      out_.insert(out_.end(), 4, 0);
      open_.push_back({n.parent, slot, slot + 4, n.little});
    } else if (n.field == Field::kLength && edits_[n.parent].kind == Edit::kText) {
      put(guint32(edits_[n.parent].text->size() + 1), 4, n.little);
    } else if (edits_[i].kind == Edit::kNumber) {
      put(edits_[i].value, n.length, n.little);
    } else {
      copy(n.offset, n.length);
    }
  }

  const Tree &t_;
  const std::vector<Edit> &edits_;
  std::vector<guint8> out_;
  std::vector<Open> open_;
  guint32 pad_ = kNoNode;  // the input's padding before the next item
};

}  // namespace

GBytes *ior_rewrite_tree(const Tree &t, const RewriteOptions &opts, GError **error, std::vector<RewriteNote> *notes) {
  if (!t.ok()) {
    g_set_error(error, IOR_REF_ERROR, IOR_REF_ERROR_MALFORMED, "%s", t.stop_message().c_str());
    return nullptr;
  }
  // A summary has no lengths or padding to write again.
  guint32 type_id = t.child(0, Field::kTypeId);
  if (type_id == kNoNode || t.child(type_id, Field::kLength) == kNoNode) {
    g_set_error(error, IOR_REF_ERROR, IOR_REF_ERROR_UNSUPPORTED, "a rewrite needs the full walk of the reference");
    return nullptr;
  }
  std::vector<Edit> edits = Planner(t, opts, notes).plan();
  std::vector<guint8> out = Emitter(t, edits).emit();
  return g_bytes_new(out.data(), out.size());
}

GBytes *ior_rewrite_octets(const guint8 *octets, gsize len, const RewriteOptions &opts, GError **error) {
  Tree t = ior::wire::walk(octets, len, ior::wire::Detail::kFull);
  return ior_rewrite_tree(t, opts, error);
}
