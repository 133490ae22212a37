#include "view/explain-text.h"

#include <charconv>

#include "common/number-text.h"
#include "common/text-escape.h"
#include "wire/names.h"

namespace ior::view {

using wire::Field;
using wire::Kind;
using wire::Node;
using wire::Role;
using wire::Tree;

namespace {

void hex32_to(std::string *out, guint32 v) { ior::append_hex32(*out, v); }

void code_set_to(std::string *out, guint32 id) {
  hex32_to(out, id);
  const char *name = code_set_name(id);
  out->append(" ").append(name ? name : "(not in the table)");
}

// A tag's name, or for one no table names its value in hex too.
std::string tag_name(wire::Names table, guint32 tag) {
  if (const char *name = value_name(table, tag)) return name;
  std::string s = "(";
  ior::append_hex32(s, tag);
  return s.append(") unknown");
}

// What a count counts, from its sequence's name: "conversion code sets".
std::string counted(const Tree &t, const Node &n) {
  std::string s = wire::field_info(t[n.parent].field).segment;
  for (char &c : s)
    if (c == '_') c = ' ';
  return s;
}

}  // namespace

std::pair<gsize, gsize> explain_span(const Tree &t, guint32 i) {
  const Node &n = t[i];
  // A run's line shows its contents; its length has a line of its own.
  Kind kind = wire::field_info(n.field).kind;
  bool run = n.role == Role::kValue && (kind == Kind::kString || kind == Kind::kOctets);
  return run ? std::pair{n.value_offset, n.value_length} : std::pair{n.offset, n.length};
}

std::string explain_meaning(const Tree &t, guint32 i) {
  const Node &n = t[i];
  std::string v = std::to_string(n.value);
  switch (n.role) {
    case Role::kPadding:
      return "padding";
    case Role::kByteOrder: {
      std::string order = (n.value & 1) ? "byte order: little-endian" : "byte order: big-endian";
      if (n.value & ~1u) {
        order += " (octet ";
        ior::append_hex8(order, guint8(n.value));
        order += ": bits other than bit 0 set)";
      }
      return order;
    }
    case Role::kUnread:
      if (n.field == Field::kIiop10Tail) return "behind a 1.0 profile's key, no component list: kept as it came";
      if (n.field == Field::kComponentExtra) return "not part of the component's fields";
      return "not read: skipped with the encapsulation";
    case Role::kBehind:
      return "behind the reference: not read";
    case Role::kValue:
      break;
  }
  std::string s;
  switch (n.field) {
    case Field::kLength:
      return "length " + v;
    case Field::kEncapsLength:
      return "encapsulation of " + v + " octets";
    case Field::kCount:
      return counted(t, n) + ": " + v;
    case Field::kNil:
      return "the nil reference";
    case Field::kProfileTag:
      return "profile tag " + v + " " + tag_name(wire::Names::kProfileTags, guint32(n.value));
    case Field::kComponentTag:
      return "component tag " + v + " " + tag_name(wire::Names::kComponentTags, guint32(n.value));
    case Field::kIiopVersion:
      return "version " + std::to_string(n.value >> 8) + "." + std::to_string(n.value & 0xff);
    case Field::kIp6Port:
      return "IPv6 port " + v;
    case Field::kSslSupportsWide:
      return "target_supports " + v + " (a ulong: this module's own 14-octet layout)";
    case Field::kSslPortPacked:
      return "port " + v + " (no padding before it)";
    case Field::kOrbType:
      s = "ORB type ";
      hex32_to(&s, guint32(n.value));
      return s;
    case Field::kNativeCodeSet:
      s = "native code set ";
      code_set_to(&s, guint32(n.value));
      return s;
    case Field::kConversionCodeSet:
      s = "code set ";
      code_set_to(&s, guint32(n.value));
      return s + " (this module drops it)";
    case Field::kVendorFixed:
      return "two octets, passed over unread";
    case Field::kObjectKey:
    case Field::kComponentKey:
      return "object key \"" + text_escape(t.value_octets(n), n.value_length) + "\"";
    case Field::kProfileRaw:
    case Field::kComponentRaw:
      return "raw octets, kept as received";
    default:
      break;
  }
  const wire::FieldInfo &f = wire::field_info(n.field);
  switch (f.kind) {
    case Kind::kString: {
      gsize len = n.value_length;
      if (len && t.octets[n.value_offset + len - 1] == '\0') len--;
      return text_quoted(t.value_octets(n), len);
    }
    case Kind::kOctets:
      return std::to_string(n.value_length) + " octets";
    case Kind::kBoolean:
      return std::string(f.segment) + (n.value ? " true" : " false");
    default:
      return std::string(f.segment) + " " + v;
  }
}

namespace {

// Items that have a line of their own: every octet of the reference lies
// in exactly one of them.
bool has_line(const Node &n) {
  if (!n.complete) return false;
  if (n.role != Role::kValue) return true;
  if (n.field == Field::kNil) return true;
  switch (wire::field_info(n.field).kind) {
    case Kind::kStruct:
    case Kind::kSequence:
    case Kind::kEncapsulation:
      return false;
    case Kind::kString:
    case Kind::kOctets:
      return n.value_length > 0;
    default:
      return true;
  }
}

void hex_octets(std::string *out, const guint8 *p, gsize n) {
  static const char kHex[] = "0123456789abcdef";
  for (gsize k = 0; k < n; k++) {
    if (k) out->push_back(' ');
    out->push_back(kHex[p[k] >> 4]);
    out->push_back(kHex[p[k] & 15]);
  }
}

void offset_to(std::string *out, gsize v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  gsize n = gsize(r.ptr - buf);
  if (n < 6) out->append(6 - n, ' ');
  out->append(buf, n);
  out->append("  ");
}

// One item's lines: offset, up to eight octets, the path indented by its
// depth, the meaning; further octets on lines of their own.
void line(std::string *out, const Tree &t, guint32 i, std::string_view path) {
  constexpr gsize kPerLine = 8;
  const Node &n = t[i];
  auto [offset, len] = explain_span(t, i);
  gsize shown = MIN(len, offset <= t.size ? t.size - offset : 0);
  offset_to(out, offset);
  gsize first = MIN(shown, kPerLine);
  hex_octets(out, t.octets + offset, first);
  gsize width = first ? 3 * first - 1 : 0;
  out->append(23 - MIN(width, gsize(23)) + 2, ' ');
  out->append(gsize(n.depth) * 2, ' ');
  if (path.empty())
    out->push_back('-');
  else
    out->append(path);
  out->append("  ");
  out->append(explain_meaning(t, i));
  out->push_back('\n');
  for (gsize row = kPerLine; row < shown; row += kPerLine) {
    offset_to(out, offset + row);
    hex_octets(out, t.octets + offset + row, MIN(shown, row + kPerLine) - row);
    out->push_back('\n');
  }
}

// The lines of a node and its children, in the order of their octets, with
// the path made as the walk goes down rather than once per line.
void render(std::string *out, const Tree &t, guint32 i, std::string *path) {
  const Node &n = t[i];
  gsize mark = path->size();
  const char *segment = wire::field_info(n.field).segment;
  if (*segment) {
    if (!path->empty()) path->push_back('.');
    path->append(segment);
  }
  if (n.index != wire::kNoIndex) {
    path->push_back('[');
    path->append(std::to_string(n.index));
    path->push_back(']');
  }
  Kind kind = wire::field_info(n.field).kind;
  bool run = n.role == Role::kValue && (kind == Kind::kString || kind == Kind::kOctets);
  if (!run && has_line(n)) line(out, t, i, *path);
  for (guint32 c : wire::children(t, i)) render(out, t, c, path);
  if (run && has_line(n)) line(out, t, i, *path);
  path->resize(mark);
}

void visit(std::vector<guint32> *out, const Tree &t, guint32 i) {
  const Node &n = t[i];
  Kind kind = wire::field_info(n.field).kind;
  // A run's length and padding come before its contents.
  bool run = n.role == Role::kValue && (kind == Kind::kString || kind == Kind::kOctets);
  if (!run && has_line(n)) out->push_back(i);
  for (guint32 c : wire::children(t, i)) visit(out, t, c);
  if (run && has_line(n)) out->push_back(i);
}

}  // namespace

std::vector<guint32> explain_lines(const Tree &t) {
  std::vector<guint32> lines;
  if (!t.nodes.empty()) visit(&lines, t, 0);
  return lines;
}

void explain_render(std::string *out, const Tree &t) {
  std::string path;
  if (!t.nodes.empty()) render(out, t, 0, &path);
}

}  // namespace ior::view
