#include "view/explain-html.h"

#include <charconv>
#include <initializer_list>
#include <unordered_map>

#include "common/text-escape.h"
#include "view/explain-html-page.h"
#include "view/explain-text.h"
#include "wire/names.h"

namespace ior::view {

using wire::Field;
using wire::Kind;
using wire::Node;
using wire::Role;
using wire::Tree;

void json_script_string(std::string *out, const std::string &s) {
  static const char kHex[] = "0123456789abcdef";
  out->push_back('"');
  for (gsize i = 0; i < s.size(); i++) {
    auto c = guint8(s[i]);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(char(c));
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      out->append("\\u00");
      out->push_back(kHex[c >> 4]);
      out->push_back(kHex[c & 15]);
    } else if (c == 0xe2 && i + 2 < s.size() && guint8(s[i + 1]) == 0x80 &&
               (guint8(s[i + 2]) == 0xa8 || guint8(s[i + 2]) == 0xa9)) {
      // U+2028 and U+2029 end a line in older script parsers.
      out->append(guint8(s[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029");
      i += 2;
    } else {
      out->push_back(char(c));
    }
  }
  out->push_back('"');
}

namespace {

// The colour class of an item, by what kind of field it is (the page's
// style sheet has one rule per class).
const char *colour_class(const Node &n) {
  switch (n.role) {
    case Role::kPadding:
      return "k-pad";
    case Role::kByteOrder:
      return "k-order";
    case Role::kUnread:
    case Role::kBehind:
      return "k-raw";
    case Role::kValue:
      break;
  }
  switch (n.field) {
    case Field::kLength:
    case Field::kEncapsLength:
    case Field::kCount:
      return "k-len";
    case Field::kProfileTag:
    case Field::kComponentTag:
    case Field::kCsiTransportTag:
      return "k-tag";
    case Field::kObjectKey:
    case Field::kComponentKey:
      return "k-key";
    case Field::kProfileRaw:
    case Field::kComponentRaw:
      return "k-raw";
    default:
      break;
  }
  switch (wire::field_info(n.field).kind) {
    case Kind::kString:
      return "k-str";
    case Kind::kOctets:
      return "k-oct";
    case Kind::kRaw:
      return "k-raw";
    case Kind::kStruct:
    case Kind::kSequence:
    case Kind::kEncapsulation:
      return n.field == Field::kNil ? "k-num" : "k-group";
    default:
      return "k-num";
  }
}

bool is_container(const Node &n) {
  if (n.role != Role::kValue || n.field == Field::kNil) return false;
  Kind k = wire::field_info(n.field).kind;
  return k == Kind::kStruct || k == Kind::kSequence || k == Kind::kEncapsulation;
}

// Strings of a section, each written once and named by its index: 1,000
// profiles of one server repeat "port 2809" a thousand times.
class Strings {
 public:
  int id(const std::string &s) {
    auto [it, fresh] = ids_.try_emplace(s, int(list_.size()));
    if (fresh) list_.push_back(&it->first);
    return it->second;
  }
  void write(std::string *out) const {
    out->push_back('[');
    for (gsize i = 0; i < list_.size(); i++) {
      if (i) out->push_back(',');
      json_script_string(out, *list_[i]);
    }
    out->push_back(']');
  }

 private:
  std::unordered_map<std::string, int> ids_;
  std::vector<const std::string *> list_;
};

constexpr guint kComplete = 1, kRun = 2, kFoldUnit = 4;

void append_int(std::string *out, gint64 v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out->append(buf, r.ptr);
}

// Numbers after a comma (or none before the first).
void append_ints(std::string *out, bool comma, std::initializer_list<gint64> values) {
  for (gint64 v : values) {
    if (comma) out->push_back(',');
    comma = true;
    append_int(out, v);
  }
}

void section_open(std::string *out, const std::string &label) {
  out->append("<script type=\"application/json\" class=\"ior-ref\">{\"label\":");
  json_script_string(out, text_escape(label.c_str()));
}

void section_close(std::string *out) { out->append("}</script>\n"); }

}  // namespace

void explain_html_begin(std::string *out) { out->append(explain_html_head()); }

void explain_html_end(std::string *out) { out->append(explain_html_tail()); }

void explain_html_input_error(std::string *out, const std::string &label, const std::string &message) {
  section_open(out, label);
  out->append(",\"error\":");
  json_script_string(out, message);
  section_close(out);
}

void explain_html_reference(std::string *out, const std::string &label, const Tree &t,
                            const std::vector<Finding> &findings) {
  Strings strings;
  section_open(out, label);
  guint profiles = 0;
  for (const Node &n : t.nodes) profiles += n.field == Field::kProfile && n.role == Role::kValue;
  out->append(",\"size\":");
  append_int(out, gint64(t.size));
  out->append(",\"profiles\":");
  append_int(out, profiles);
  out->append(",\"hex\":\"");
  out->append(hex_string(t.octets, t.size));
  // Each node as eleven small numbers: its index less its parent's, path
  // segment, 1 + index in its sequence, offset less the previous node's,
  // length, colour class, depth, flags, 1 + meaning, 1 + name (strings by
  // index, 0 for none), its index less its encapsulation's (0 for none).
  // Differences keep a reference of many profiles a page of short numbers.
  out->append("\",\"n\":[");
  gsize previous = 0;
  for (guint32 i = 0; i < t.nodes.size(); i++) {
    const Node &n = t[i];
    const char *segment = wire::field_info(n.field).segment;
    int meaning = -1, name = -1;
    // An item cut short holds no value to show: its declared length may
    // reach past the octets.
    if (n.complete && !is_container(n)) meaning = strings.id(explain_meaning(t, i));
    if (n.role == Role::kValue && (n.field == Field::kProfile || n.field == Field::kComponent)) {
      const char *v = value_name(wire::field_info(n.field).names, guint32(n.value));
      if (v) name = strings.id(v);
    } else if (n.role == Role::kValue && n.field == Field::kOrbType && n.complete) {
      // The ORB by the vendor registry: its product, else its vendor.
      const char *vendor = nullptr, *product = nullptr;
      orb_type_name(guint32(n.value), &vendor, &product);
      if (product || vendor) name = strings.id(product ? product : vendor);
    }
    Kind kind = wire::field_info(n.field).kind;
    guint flags = (n.complete ? kComplete : 0) |
                  (n.role == Role::kValue && (kind == Kind::kString || kind == Kind::kOctets) ? kRun : 0) |
                  (n.role == Role::kValue && (n.field == Field::kProfile || n.field == Field::kComponent)
                       ? kFoldUnit
                       : 0);
    // An encapsulation's node holds only its length and byte-order octet;
    // its octets run from its length to the end of its contents.
    gsize length = n.length;
    if (kind == Kind::kEncapsulation && n.role == Role::kValue && n.value_length)
      length = MIN(n.value_offset + n.value_length, t.size) - n.offset;
    append_ints(out, i != 0,
                {n.parent == wire::kNoNode ? 0 : gint64(i - n.parent), *segment ? strings.id(segment) + 1 : 0,
                 n.index == wire::kNoIndex ? 0 : gint64(n.index) + 1, gint64(n.offset) - gint64(previous),
                 gint64(length), strings.id(colour_class(n)), gint64(n.depth), flags, meaning + 1, name + 1,
                 n.encaps == wire::kNoNode ? 0 : gint64(i - n.encaps)});
    previous = n.offset;
  }
  // The octets each line of `ior explain` covers, as three numbers: the
  // node less the previous line's, the offset less the previous line's
  // end (0 but for a damaged reference), the length.
  out->append("],\"l\":[");
  gint64 node = 0, end = 0;
  bool comma = false;
  for (guint32 i : explain_lines(t)) {
    auto [offset, len] = explain_span(t, i);
    append_ints(out, comma, {gint64(i) - node, gint64(offset) - end, gint64(len)});
    comma = true;
    node = i;
    end = gint64(offset + len);
  }
  out->append("]");
  if (!t.ok()) {
    out->append(",\"stop\":[");
    append_int(out, t.stop.node == wire::kNoNode ? -1 : gint64(t.stop.node));
    append_ints(out, true, {gint64(t.stop.offset)});
    out->push_back(',');
    json_script_string(out, t.stop_message());
    out->append("]");
  }
  out->append(",\"f\":[");
  for (gsize i = 0; i < findings.size(); i++) {
    const Finding &f = findings[i];
    out->append(i ? ",[" : "[");
    json_script_string(out, finding_grade_name(f.grade));
    out->push_back(',');
    json_script_string(out, f.path);
    out->push_back(',');
    json_script_string(out, f.message);
    out->push_back(']');
  }
  out->append("],\"s\":");
  strings.write(out);
  section_close(out);
}

}  // namespace ior::view
