/* Which address family a host written in a reference belongs to. */
#ifndef IOR_COMMON_ADDRESS_FAMILY_H
#define IOR_COMMON_ADDRESS_FAMILY_H

// 4 or 6 for an IPv4 or IPv6 address literal, 0 for anything else (a name).
int address_family(const char *host);

#endif
