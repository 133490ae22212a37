/* A component of the walk's tree as a view: tag, name, its fields as the
 * walk read them (the standard components the module keeps as raw octets
 * decoded where they parse), and its octets in hex. */
#ifndef IOR_VIEW_COMPONENT_VIEW_H
#define IOR_VIEW_COMPONENT_VIEW_H

#include <string>

#include "view/sink.h"
#include "wire/tree.h"

namespace ior::view {

// The component as one tagged element of the array being written. Out is
// Sink or one of the tool's own sinks (view/ref-view.h).
template <class Out>
void emit_component(const wire::Tree &t, guint32 component, Out &out);

// An object key (or any octets that are one) as {hex, text}.
template <class Out>
void emit_key(std::string_view name, const guint8 *data, gsize len, Out &out);

// "host:port", with an IPv6 address in brackets.
std::string address_text(std::string_view host, guint16 port);

// The same in a buffer of the calling thread that the next call
// overwrites: for a value written at once.
std::string_view address_view(std::string_view host, guint16 port);

}  // namespace ior::view

#endif
