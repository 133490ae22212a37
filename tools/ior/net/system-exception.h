/* A CORBA system exception as a reply carries it (a Reply of status
 * SYSTEM_EXCEPTION, a LocateReply of LOC_SYSTEM_EXCEPTION): repository
 * id, minor code, completion status; and the one text every command
 * shows of it, its minor code decoded. */
#ifndef IOR_NET_SYSTEM_EXCEPTION_H
#define IOR_NET_SYSTEM_EXCEPTION_H

#include <string>

#include <glib.h>

#include "iop/iop-profiles.h"

struct SystemException {
  std::string id;  // the repository id, escaped
  guint32 minor = 0, completed = 0;
};

// Reads the three fields at the buffer's position; FALSE when they are cut
// short or the id does not read.
bool system_exception_read(RecvBuffer *b, SystemException *out);

// "TRANSIENT (minor 0x41540002, completed NO): TRANSIENT_ConnectFailed
// (omniORB)"; without the part behind the colon for a minor code of no
// known vendor.
std::string system_exception_text(const SystemException &e);

// "IDL:omg.org/CORBA/OBJECT_NOT_EXIST:1.0" -> "OBJECT_NOT_EXIST".
std::string exception_short_name(const std::string &id);

#endif
