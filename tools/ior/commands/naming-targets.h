/* The addresses of a reference as the network part's calls take them
 * (net/naming-target.h): those ping connects to, each with its own key. */
#ifndef IOR_COMMANDS_NAMING_TARGETS_H
#define IOR_COMMANDS_NAMING_TARGETS_H

#include <string>
#include <vector>

#include "commands/ping-target.h"
#include "net/naming-target.h"
#include "ref/decoded.h"

// How the naming calls reach secure addresses: the mode (ping-target.h)
// and the client for them (none: no secure address is called).
struct NamingTls {
  TlsMode mode = TlsMode::kNone;
  TlsClient *client = nullptr;
};

// In wire order, each distinct address once, the first 16 of them.
std::vector<NamingTarget> naming_targets(const DecodedRef &ref, std::string *why, const NamingTls &tls = {});

// The same for the octets of a reference off the wire, read quietly (what
// is wrong with it is check's to say): the TargetsFn of the naming calls.
// naming_tls_targets_of: the same, the secure addresses reached as tls says.
std::vector<NamingTarget> naming_tls_targets_of(GBytes *octets, std::string *why, const NamingTls &tls);
inline std::vector<NamingTarget> naming_targets_of(GBytes *octets, std::string *why) {
  return naming_tls_targets_of(octets, why, NamingTls{});
}

#endif
