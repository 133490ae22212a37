/* How near the machine the tool runs on an address lies: a local socket,
 * the loopback, the link, or anywhere else. A reference that came off the
 * network is connected to only within what the place of the service that
 * handed it out allows: a naming service elsewhere cannot make the tool
 * write into a socket or a port of the user's own machine. */
#ifndef IOR_COMMON_ADDRESS_SCOPE_H
#define IOR_COMMON_ADDRESS_SCOPE_H

#include <glib.h>
#include <sys/socket.h>

// Ordered from far to near.
enum class AddressScope { kElsewhere, kLinkLocal, kLoopback, kLocalSocket };

// The scope of a socket address: AF_UNIX a local socket; 127/8, ::1, the
// unspecified addresses (a connect to them reaches this machine) and their
// IPv4-mapped forms the loopback; 169.254/16 and fe80::/10 the link.
AddressScope address_scope(const struct sockaddr *address);

// "a UNIX socket", "a loopback address", "a link-local address", "an address".
const char *address_scope_text(AddressScope scope);

// Whether a reference handed out by a service reached at the scope
// `service` may make the tool connect to an address of the scope
// `target`: an address elsewhere always; a link-local one when the
// service is on the link or this machine; a loopback one when the service
// is on this machine; a local socket never.
bool address_scope_allowed(AddressScope target, AddressScope service);

#endif
