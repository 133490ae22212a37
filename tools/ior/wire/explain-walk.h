/* The octets of a stringified reference, item by item: what `ior explain`
 * shows, and where `ior decode` says a damaged reference goes wrong. The
 * walk takes every step the module's readers take, on the same CDR cursor
 * and the same encapsulation views, so that it fails exactly where they
 * fail and accepts exactly what they accept. */
#ifndef IOR_EXPLAIN_WALK_H
#define IOR_EXPLAIN_WALK_H

#include <string>
#include <vector>

#include <glib.h>

struct ExplainItem {
  enum Kind {
    kValue,      // a field the readers read (or, inside a raw component, decode for display)
    kPadding,    // alignment octets, skipped unread
    kByteOrder,  // the byte-order octet of the reference or of an encapsulation
    kUnread,     // octets at the end of an encapsulation that no reader reads
    kBehind,     // octets behind the reference
  };
  gsize offset;         // from the first octet (the reference's byte-order octet)
  gsize length;
  int depth;            // nesting of encapsulations: 0 for the reference itself
  Kind kind;
  std::string path;     // "profiles[1].components[0].component_data.port"
  std::string meaning;  // "port 2809", "padding", "byte order: little-endian"; escaped
};

struct ExplainResult {
  std::vector<ExplainItem> items;
  bool ok = true;
  std::string error_path;  // where the readers give up
  std::string error_reason;
  gsize error_offset = 0;
  std::string message() const;  // "PATH: REASON at offset N"
};

// Walks an IOR held as an encapsulation (octet 0 names the byte order).
ExplainResult explain_ior(const guint8 *octets, gsize len);

// The items as text, one line each: offset, octets in hex (eight a line,
// further lines for longer items), the path indented by depth, the meaning.
void explain_render(GString *out, const guint8 *octets, gsize len, const ExplainResult &r);

#endif
