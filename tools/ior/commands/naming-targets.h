/* The addresses of a reference as the network part's calls take them
 * (net/naming-target.h): those ping connects to, each with its own key. */
#ifndef IOR_COMMANDS_NAMING_TARGETS_H
#define IOR_COMMANDS_NAMING_TARGETS_H

#include <string>
#include <vector>

#include "commands/ping-target.h"
#include "net/naming-target.h"
#include "ref/decoded.h"

// In wire order, each distinct address once, the first 16 of them.
std::vector<NamingTarget> naming_targets(const DecodedRef &ref, std::string *why);

// One of ping's targets, owning what it holds.
NamingTarget naming_target(const RefTarget &r);

// The same for the octets of a reference off the wire, read quietly (what
// is wrong with it is check's to say): the TargetsFn of the naming calls.
std::vector<NamingTarget> naming_targets_of(GBytes *octets, std::string *why);

#endif
