#include "common/cos-name.h"

#include "common/text-escape.h"

namespace {

std::string display_part(const std::string &s) {
  std::string escaped = text_escape(reinterpret_cast<const guint8 *>(s.data()), s.size()), out;
  for (char c : escaped) {
    if (c == '/' || c == '.') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

bool cos_name_parse(const std::string &text, CosName *out, std::string *error) {
  out->clear();
  if (text.empty()) return true;
  NameComponent c;
  std::string *part = &c.id;
  bool dotted = false;
  auto close = [&](gsize at) {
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
  return close(text.size());
}

std::string cos_name_display(const CosName &name) {
  std::string out;
  for (gsize i = 0; i < name.size(); i++) {
    if (i) out += '/';
    const NameComponent &c = name[i];
    if (c.id.empty() && c.kind.empty()) {
      out += '.';
      continue;
    }
    out += display_part(c.id);
    if (!c.kind.empty()) out += '.' + display_part(c.kind);
  }
  return out;
}
