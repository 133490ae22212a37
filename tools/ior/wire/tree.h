/* A reference's octets as a tree of fields: what the walk (wire/walk.h)
 * builds and every output reads. Nodes live in one array, in the order
 * their octets come; a node names its field by id (wire/fields.h), its
 * place by parent and index (the path is made from them when asked for,
 * never stored), and its octets by absolute offsets into the reference,
 * whatever encapsulation they lie in. Strings and octets are not copied:
 * a node's value span points into the octets the tree was walked over,
 * which the caller keeps alive as long as the tree. */
#ifndef IOR_WIRE_TREE_H
#define IOR_WIRE_TREE_H

#include <string>
#include <vector>

#include <glib.h>

#include "wire/fields.h"

namespace ior::wire {

inline constexpr guint32 kNoNode = G_MAXUINT32;
inline constexpr guint32 kNoIndex = G_MAXUINT32;

enum class Role : guint8 {
  kValue,      // a field: a number, a string, octets, or a container of fields
  kPadding,    // alignment octets before the field it carries the id of
  kByteOrder,  // the byte-order octet of the reference or an encapsulation
  kUnread,     // octets no reader reads, at the end of an encapsulation
  kBehind,     // octets behind the reference
};

struct Node {
  Field field;
  Role role = Role::kValue;
  bool little = false;     // the byte order of the data it lies in
  guint8 depth = 0;        // encapsulations it lies in: 0 for the reference's own
  guint32 parent = kNoNode;
  guint32 first_child = kNoNode, last_child = kNoNode, next_sibling = kNoNode;
  guint32 index = kNoIndex;   // its place in a sequence
  guint32 encaps = kNoNode;   // the encapsulation node it lies in
  gsize offset = 0, length = 0;              // every octet of it
  gsize value_offset = 0, value_length = 0;  // a string's or octets' contents; an
                                             // encapsulation's (from its byte-order octet)
  guint64 value = 0;  // a number; a profile's or component's tag; a version as
                      // major * 256 + minor; the length a string or octets declare
  bool complete = false;  // read to its end: false along the path of a stop
};

// Why the walk stopped.
enum class Reason : guint8 {
  kNone,
  kTruncated,       // a fixed-size item needs more octets than are left
  kPastContainer,   // a length or count reaches past the data that holds it
  kMalformed,       // a value the readers refuse: no NUL, an empty encapsulation, ...
};

struct Stop {
  Reason reason = Reason::kNone;
  guint32 node = kNoNode;  // the field being read
  gsize offset = 0;        // the octet where it goes wrong
  std::string detail;      // "needs 4 octets, 0 left in the reference"
  gsize reader_offset = 0; // where the readers' cursor stands in the reference's own data
};

// What the walk noticed about octets the readers accept.
enum class Remark : guint8 {
  kByteOrderBits,  // a byte-order octet with bits other than bit 0 set
  kUnread,         // octets behind the last field of an encapsulation
  kBehind,         // octets behind the reference
  kNotDecoded,     // a standard component kept as octets whose contents do not parse
};

struct Diagnostic {
  guint32 node;
  Remark remark;
  // kNotDecoded: where the decoding broke, "PATH: DETAIL" (the field's
  // node is gone with the decoding), and the octet; "" where it broke
  // without a word.
  std::string detail = {};
  gsize offset = 0;
};

class Tree {
 public:
  const guint8 *octets = nullptr;  // the reference, byte-order octet first
  gsize size = 0;
  std::vector<Node> nodes;  // nodes[0] is the reference
  std::vector<Diagnostic> diagnostics;
  Stop stop;

  bool ok() const { return stop.reason == Reason::kNone; }
  const Node &operator[](guint32 i) const { return nodes[i]; }

  // "profiles[1].components[0].component_data.port"; "" for the reference.
  std::string path(guint32 node) const;
  void append_path(std::string *out, guint32 node) const;

  // The first child of a node with the field, or kNoNode.
  guint32 child(guint32 node, Field f) const {
    for (guint32 c = node == kNoNode ? kNoNode : nodes[node].first_child; c != kNoNode; c = nodes[c].next_sibling)
      if (nodes[c].field == f && nodes[c].role == Role::kValue) return c;
    return kNoNode;
  }
  // An SSL component's port, in the standard layout or this module's own;
  // kNoNode where the walk did not read it.
  guint32 ssl_port(guint32 component_data) const {
    guint32 port = child(component_data, Field::kSslPort);
    return port != kNoNode ? port : child(component_data, Field::kSslPortPacked);
  }
  // Its target_supports and target_requires, in either layout; kNoNode
  // where the walk did not read them.
  guint32 ssl_supports(guint32 component_data) const {
    guint32 n = child(component_data, Field::kSslSupports);
    return n != kNoNode ? n : child(component_data, Field::kSslSupportsWide);
  }
  guint32 ssl_requires(guint32 component_data) const {
    guint32 n = child(component_data, Field::kSslRequires);
    return n != kNoNode ? n : child(component_data, Field::kSslRequiresWide);
  }
  // A string node's text without its NUL; octets as they are.
  std::string text(guint32 node) const;
  const guint8 *value_octets(const Node &n) const { return octets + n.value_offset; }

  // "PATH: DETAIL at octet N", for a tree that stopped.
  std::string stop_message() const;
};

// Iterates a node's children: for (guint32 c : children(tree, n)).
class Children {
 public:
  class It {
   public:
    It(const Tree *t, guint32 i) : t_(t), i_(i) {}
    guint32 operator*() const { return i_; }
    It &operator++() {
      i_ = t_->nodes[i_].next_sibling;
      return *this;
    }
    bool operator!=(const It &o) const { return i_ != o.i_; }

   private:
    const Tree *t_;
    guint32 i_;
  };
  Children(const Tree &t, guint32 n) : t_(&t), first_(n == kNoNode ? kNoNode : t.nodes[n].first_child) {}
  It begin() const { return {t_, first_}; }
  It end() const { return {t_, kNoNode}; }

 private:
  const Tree *t_;
  guint32 first_;
};
inline Children children(const Tree &t, guint32 n) { return {t, n}; }

// A node's children by field, found in one pass over them: for a reader
// that asks for several fields of one node, where child() would go over
// the children again for each.
class ChildIndex {
 public:
  ChildIndex(const Tree &t, guint32 node) {
    for (guint32 &f : first_) f = kNoNode;
    for (guint32 c : children(t, node)) {
      const Node &n = t[c];
      guint32 &f = first_[guint8(n.field)];
      if (n.role == Role::kValue && f == kNoNode) f = c;
    }
  }
  // Tree::child(node, f).
  guint32 operator[](Field f) const { return first_[guint8(f)]; }

 private:
#define IOR_WIRE_FIELD_COUNT(id, segment, kind, names) +1
  guint32 first_[0 IOR_WIRE_FIELDS(IOR_WIRE_FIELD_COUNT)];
#undef IOR_WIRE_FIELD_COUNT
};

}  // namespace ior::wire

#endif
