/* Names in a naming service: a sequence of components, each an id and a
 * kind, and their stringified form "a/b.kind/c" (a '/', '.' or '\' inside
 * an id or kind escaped by a '\'). */
#ifndef IOR_COMMON_COS_NAME_H
#define IOR_COMMON_COS_NAME_H

#include <string>
#include <vector>

struct NameComponent {
  std::string id, kind;  // as on the wire, without their NUL
};
using CosName = std::vector<NameComponent>;

// The stringified name: FALSE with *error set when it is not well formed
// (an empty component, a second unescaped '.', a '\' before anything but
// '/', '.' or '\'). "" is the empty name.
bool cos_name_parse(const std::string &text, CosName *out, std::string *error);

// The name for display: each id and kind escaped as wire text is
// (text_escape, which writes a backslash as "\\"), '/' and '.' inside them
// as "\/" and "\.", so that the result reads back by cos_name_parse when
// the components hold no control or invalid characters.
std::string cos_name_display(const CosName &name);

// The stringified name itself, for JSON: '/', '.' and '\' inside an id or
// kind escaped by a '\', nothing else; it reads back by cos_name_parse.
std::string cos_name_string(const CosName &name);

#endif
