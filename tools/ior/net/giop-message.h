/* The 12-octet GIOP header around a message body the module's send buffer
 * holds: every message the tool sends. */
#ifndef IOR_NET_GIOP_MESSAGE_H
#define IOR_NET_GIOP_MESSAGE_H

#include <glib.h>

#include "iop/iop-profiles.h"

// The header in the buffer's byte order, then the body.
GBytes *giop_message_bytes(const SendBuffer *body, GIOP_VersionIndex version, guint8 message_type);

#endif
