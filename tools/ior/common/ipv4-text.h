/* The IPv4 address that a host's text names where the C library's
 * resolvers read it as one. They take more than four decimal parts:
 * "127.1", "0x7f.1", "0177.0.0.1", "2130706433" and "28091" are all
 * addresses to them, and a client connects to what they make of it. */
#ifndef IOR_COMMON_IPV4_TEXT_H
#define IOR_COMMON_IPV4_TEXT_H

#include <string>

#include <glib.h>

// The address the text reads as, as inet_aton reads it (and getaddrinfo,
// which takes nothing behind it): one to four numbers separated by dots,
// each decimal, octal (a leading 0) or hex (0x), the last of them filling
// the octets that are left. FALSE for anything else (a name).
bool ipv4_from_text(const char *text, guint8 out[4]);

// Whether the text reads as an address (into out) in any spelling other
// than the four decimal parts without leading zeros that every reader
// takes: one only some read, or read as another address than a person
// would.
bool ipv4_legacy_spelling(const char *text, guint8 out[4]);

// "a.b.c.d".
std::string ipv4_dotted(const guint8 a[4]);

#endif
