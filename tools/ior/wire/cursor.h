/* The module's CDR cursor, for the two parts of the tool that read CDR: the
 * walk of a reference, and the GIOP messages of the network part. This is
 * the one place the tool reaches into the module's internals. */
#ifndef IOR_WIRE_CURSOR_H
#define IOR_WIRE_CURSOR_H

#include "iop/wire/cdr.h"

namespace ior::cursor {
using namespace iop::cdr;
}

#endif
