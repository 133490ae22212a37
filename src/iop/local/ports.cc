#include "iop/iop-internal.h"

#include <cstdlib>

// Servers have always been configured through strtol: leading blanks and a
// sign pass, reading stops at the first non-digit, no digits give 0, and
// the result keeps its low 16 bits (70000 is port 4464).
guint16 IOP_service_port(const char *service) {
  return service ? guint16(strtol(service, nullptr, 10)) : 0;
}
