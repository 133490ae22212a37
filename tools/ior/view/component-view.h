/* Components for display: the fields of the records the module keeps, and
 * for the standard components it keeps as raw octets, their contents
 * decoded with the module's CDR cursor from the octets as received. */
#ifndef IOR_COMPONENT_VIEW_H
#define IOR_COMPONENT_VIEW_H

#include "iop/iop-profiles.h"
#include "wire/profile-walk.h"
#include "view/view-node.h"

// One component as a view object: tag, tag_name, decoded fields, hex. rec
// is the module's record for it, or NULL when the record list and the
// octets do not line up.
ViewNode component_view(const RawComponent &raw, const IOP_Component_rec *rec);

// An object key (or any octets that are one) as {hex, text}.
ViewNode key_view(const std::string &name, const guint8 *data, gsize len);

// "host:port", with an IPv6 address in brackets.
std::string address_text(const std::string &escaped_host, guint16 port);

#endif
