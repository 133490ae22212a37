#include "view/explain-text.h"

#include <charconv>
#include <cstring>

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

void code_set_to(std::string *out, guint32 id) {
  ior::append_hex32(*out, id);
  const char *name = code_set_name(id);
  out->push_back(' ');
  out->append(name ? name : "(not in the table)");
}

// A tag's name, or for one no table names its value in hex too.
void tag_name_to(std::string *out, wire::Names table, guint32 tag) {
  if (const char *name = value_name(table, tag)) {
    out->append(name);
    return;
  }
  out->push_back('(');
  ior::append_hex32(*out, tag);
  out->append(") unknown");
}

// What the field's table calls a number: " NAME", or for bits ": Name,
// Name" ("none" for no bit); nothing where the table holds no name.
void name_to(std::string *out, wire::Names table, guint64 v) {
  if (names_bits(table)) {
    BitNames b = bit_names(table, guint32(v));
    out->append(": ");
    names_joined(*out, b.names, b.count);
    if (!b.count) out->append("none");
  } else if (const char *name = value_name(table, guint32(v))) {
    out->push_back(' ');
    out->append(name);
  }
}

// What a count counts, from its sequence's name: "conversion code sets".
void counted_to(std::string *out, const Tree &t, const Node &n) {
  gsize at = out->size();
  out->append(wire::field_info(t[n.parent].field).segment);
  for (gsize k = at; k < out->size(); k++)
    if ((*out)[k] == '_') (*out)[k] = ' ';
}

// "WORDS N", the number in decimal.
void said(std::string *out, std::string_view words, guint64 v) {
  out->append(words);
  ior::append_decimal(*out, v);
}

}  // namespace

std::pair<gsize, gsize> explain_span(const Tree &t, guint32 i) {
  const Node &n = t[i];
  // A run's line shows its contents; its length has a line of its own.
  Kind kind = wire::field_info(n.field).kind;
  bool run = n.role == Role::kValue && (kind == Kind::kString || kind == Kind::kOctets);
  return run ? std::pair{n.value_offset, n.value_length} : std::pair{n.offset, n.length};
}

void explain_meaning_append(std::string *out, const Tree &t, guint32 i) {
  const Node &n = t[i];
  const wire::FieldInfo &f = wire::field_info(n.field);
  switch (n.role) {
    case Role::kPadding:
      out->append("padding");
      return;
    case Role::kByteOrder:
      out->append((n.value & 1) ? "byte order: little-endian" : "byte order: big-endian");
      if (n.value & ~1u) {
        out->append(" (octet ");
        ior::append_hex8(*out, guint8(n.value));
        out->append(": bits other than bit 0 set)");
      }
      return;
    case Role::kUnread:
      if (n.field == Field::kIiop10Tail)
        out->append("behind a 1.0 profile's key, no component list: kept as it came");
      else if (n.field == Field::kComponentExtra)
        out->append("not part of the component's fields");
      else
        out->append("not read: skipped with the encapsulation");
      return;
    case Role::kBehind:
      out->append("behind the reference: not read");
      return;
    case Role::kValue:
      break;
  }
  switch (n.field) {
    case Field::kLength:
      return said(out, "length ", n.value);
    case Field::kEncapsLength:
      said(out, "encapsulation of ", n.value);
      out->append(" octets");
      return;
    case Field::kCount:
      counted_to(out, t, n);
      return said(out, ": ", n.value);
    case Field::kNil:
      out->append("the nil reference");
      return;
    case Field::kProfileTag:
      said(out, "profile tag ", n.value);
      out->push_back(' ');
      return tag_name_to(out, wire::Names::kProfileTags, guint32(n.value));
    case Field::kComponentTag:
      said(out, "component tag ", n.value);
      out->push_back(' ');
      return tag_name_to(out, wire::Names::kComponentTags, guint32(n.value));
    case Field::kIiopVersion:
      said(out, "version ", n.value >> 8);
      return said(out, ".", n.value & 0xff);
    case Field::kIp6Port:
      return said(out, "IPv6 port ", n.value);
    case Field::kSslSupportsWide:
      said(out, "target_supports ", n.value);
      name_to(out, f.names, n.value);
      out->append(" (a ulong: the 14-octet layout of iop-profiles, not the standard 8-octet one)");
      return;
    case Field::kSslPortPacked:
      said(out, "port ", n.value);
      out->append(" (no padding before it)");
      return;
    case Field::kOrbType:
      out->append("ORB type ");
      ior::append_hex32(*out, guint32(n.value));
      return name_to(out, f.names, n.value);
    case Field::kNativeCodeSet:
      out->append("native code set ");
      return code_set_to(out, guint32(n.value));
    case Field::kConversionCodeSet:
      out->append("code set ");
      code_set_to(out, guint32(n.value));
      out->append(" (iop-profiles drops it)");
      return;
    case Field::kVendorFixed:
      out->append("two octets, passed over unread");
      return;
    case Field::kObjectKey:
    case Field::kComponentKey:
      out->append("object key \"");
      octets_escape_append(*out, t.value_octets(n), n.value_length, true);
      out->push_back('"');
      return;
    case Field::kProfileRaw:
    case Field::kComponentRaw:
      out->append("raw octets, kept as received");
      return;
    default:
      break;
  }
  switch (f.kind) {
    case Kind::kString: {
      gsize len = n.value_length;
      if (len && t.octets[n.value_offset + len - 1] == '\0') len--;
      out->push_back('"');
      text_escape_append(*out, t.value_octets(n), len, true);
      out->push_back('"');
      return;
    }
    case Kind::kOctets:
      ior::append_decimal(*out, n.value_length);
      out->append(" octets");
      return;
    case Kind::kBoolean:
      out->append(f.segment);
      out->append(n.value ? " true" : " false");
      return;
    default:
      out->append(f.segment);
      if (wire::signed_short(n.field)) {
        out->push_back(' ');
        out->append(std::to_string(gint16(guint16(n.value))));
        return name_to(out, f.names, n.value);
      }
      said(out, " ", n.value);
      return name_to(out, f.names, n.value);
  }
}

std::string explain_meaning(const Tree &t, guint32 i) {
  std::string s;
  explain_meaning_append(&s, t, i);
  return s;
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

// Octets in hex, a space between them, at p (3 * n - 1 characters).
char *hex_octets(char *p, const guint8 *octets, gsize n) {
  static const char kHex[] = "0123456789abcdef";
  for (gsize k = 0; k < n; k++) {
    if (k) *p++ = ' ';
    *p++ = kHex[octets[k] >> 4];
    *p++ = kHex[octets[k] & 15];
  }
  return p;
}

// An offset right-aligned in six columns, then two spaces, at p; the
// characters written.
gsize offset_to(char *p, gsize v) {
  char digits[24];
  gsize n = gsize(std::to_chars(digits, digits + sizeof digits, v).ptr - digits);
  gsize pad = n < 6 ? 6 - n : 0;
  memset(p, ' ', pad);
  memcpy(p + pad, digits, n);
  p[pad + n] = ' ';
  p[pad + n + 1] = ' ';
  return pad + n + 2;
}

// One item's lines: offset, up to eight octets, the path indented by its
// depth, the meaning; further octets on lines of their own.
void line(std::string *out, const Tree &t, guint32 i, std::string_view path) {
  constexpr gsize kPerLine = 8;
  const Node &n = t[i];
  auto [offset, len] = explain_span(t, i);
  gsize shown = MIN(len, offset <= t.size ? t.size - offset : 0);
  gsize first = MIN(shown, kPerLine);
  gsize width = first ? 3 * first - 1 : 0;
  gsize gap = 23 - MIN(width, gsize(23)) + 2 + gsize(n.depth) * 2;
  gsize shown_path = path.empty() ? 1 : path.size();
  // The head of the line (offset, octets, path) in one step; at most 26
  // characters of offset.
  gsize at = out->size();
  out->resize(at + 26 + width + gap + shown_path + 2);
  char *start = out->data() + at, *p = start;
  p += offset_to(p, offset);
  p = hex_octets(p, t.octets + offset, first);
  memset(p, ' ', gap);
  p += gap;
  if (path.empty())
    *p++ = '-';
  else
    p = static_cast<char *>(memcpy(p, path.data(), path.size())) + path.size();
  *p++ = ' ';
  *p++ = ' ';
  out->resize(at + gsize(p - start));
  explain_meaning_append(out, t, i);
  out->push_back('\n');
  for (gsize row = kPerLine; row < shown; row += kPerLine) {
    gsize k = MIN(shown, row + kPerLine) - row;
    at = out->size();
    out->resize(at + 26 + 3 * k);
    start = out->data() + at;
    p = start + offset_to(start, offset + row);
    p = hex_octets(p, t.octets + offset + row, k);
    *p++ = '\n';
    out->resize(at + gsize(p - start));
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
    ior::append_decimal(*path, n.index);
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
