/*
 * Converts names between their stringified form and a list of components. Parsing is a single pass
 * that appends characters to the id or, after an unescaped '.', to the kind, and closes a
 * component at each unescaped '/' and at the end. Both writers share one joining routine and
 * differ only in how they escape a part.
 */
#include "common/cos-name.h"

#include "common/text-escape.h"

namespace {

// One id or kind: for display escaped as wire text is, which writes a
// backslash as "\\" already; as a value with the backslash escaped too.
std::string name_part(const std::string &s, bool display) {
  std::string text = display ? text_escape(reinterpret_cast<const guint8 *>(s.data()), s.size()) : s, out;
  for (char c : text) {
    if (c == '/' || c == '.' || (!display && c == '\\')) out += '\\';
    out += c;
  }
  return out;
}

std::string joined(const CosName &name, bool display) {
  std::string out;
  for (gsize i = 0; i < name.size(); i++) {
    if (i) out += '/';
    const NameComponent &c = name[i];
    // A wholly empty component is written as "."; written as nothing, it would be refused when
    // parsed.
    if (c.id.empty() && c.kind.empty()) {
      out += '.';
      continue;
    }
    out += name_part(c.id, display);
    if (!c.kind.empty()) out += '.' + name_part(c.kind, display);
  }
  return out;
}

}  // namespace

bool cos_name_parse(const std::string &text, CosName *out, std::string *error) {
  // On failure *out keeps the components closed before the mistake.
  out->clear();
  if (text.empty()) return true;
  NameComponent c;
  std::string *part = &c.id;
  bool dotted = false;
  auto close = [&](gsize at) {
    // The dotted flag tells "." (both parts empty, allowed) from no text at all: "a//b" fails at
    // character 2.
    if (c.id.empty() && c.kind.empty() && !dotted) {
      *error = "an empty name component at character " + std::to_string(at);
      return false;
    }
    out->push_back(std::move(c));
    c = {};
    part = &c.id;
    dotted = false;
    return true;
  };
  for (gsize i = 0; i < text.size(); i++) {
    char ch = text[i];
    if (ch == '\\') {
      if (i + 1 == text.size() || (text[i + 1] != '/' && text[i + 1] != '.' && text[i + 1] != '\\')) {
        *error = "a '\\' not before '/', '.' or '\\' at character " + std::to_string(i);
        return false;
      }
      *part += text[++i];
    } else if (ch == '.') {
      if (dotted) {
        *error = "a second '.' in one name component at character " + std::to_string(i);
        return false;
      }
      dotted = true;
      part = &c.kind;
    } else if (ch == '/') {
      if (!close(i)) return false;
    } else {
      *part += ch;
    }
  }
  // The last component has no '/' behind it, so it is closed here; "a/" fails at character 2.
  return close(text.size());
}

std::string cos_name_display(const CosName &name) { return joined(name, true); }

std::string cos_name_string(const CosName &name) { return joined(name, false); }
