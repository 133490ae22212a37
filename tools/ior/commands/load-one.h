/* One reference from one input (a literal reference, a file holding one,
 * or - for standard input), for the commands that take exactly one. */
#ifndef IOR_LOAD_ONE_H
#define IOR_LOAD_ONE_H

#include <string>

#include "ref/decoded.h"

// FALSE with the message printed (ior: LABEL: ...) when the input cannot
// be read, holds no reference or more than one, or does not decode. Notes
// of the decoding are printed too.
bool load_one(const char *arg, DecodedRef *ref, std::string *label);

#endif
