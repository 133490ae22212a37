/* A component of the walk's tree as a view object: tag, name, its fields
 * as the walk read them (the standard components the module keeps as raw
 * octets decoded where they parse), and its octets in hex. */
#ifndef IOR_VIEW_COMPONENT_VIEW_H
#define IOR_VIEW_COMPONENT_VIEW_H

#include "view/view-node.h"
#include "wire/tree.h"

ViewNode component_view(const ior::wire::Tree &t, guint32 component);

// An object key (or any octets that are one) as {hex, text}.
ViewNode key_view(const std::string &name, const guint8 *data, gsize len);
ViewNode key_view(const std::string &name, const ior::wire::Tree &t, guint32 node);

// "host:port", with an IPv6 address in brackets.
std::string address_text(const std::string &escaped_host, guint16 port);

// A string field of the tree, escaped for display.
std::string escaped_text(const ior::wire::Tree &t, guint32 node);

#endif
