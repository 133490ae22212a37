/* A local profile may lack a string (a generic profile whose protocol has
 * only SSL servers has no service; a vendor profile without a UNIX-domain
 * server has no socket path). Everywhere it is taken as the empty string,
 * as the writer writes it. */
#ifndef IOP_SERVICES_ABSENT_STRING_H
#define IOP_SERVICES_ABSENT_STRING_H

namespace iop {
inline const char *or_empty(const char *s) { return s ? s : ""; }
}  // namespace iop

#endif
