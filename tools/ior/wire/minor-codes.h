/* What the minor code of a CORBA system exception means: the OMG's codes
 * and omniORB's from data/minor-codes.tsv, and the vendor of any other
 * from its VMCID (the high 20 bits) and the vendor tag registry. */
#ifndef IOR_WIRE_MINOR_CODES_H
#define IOR_WIRE_MINOR_CODES_H

#include <string>

#include <glib.h>

// For the exception's short name ("TRANSIENT") and its minor code:
// "TRANSIENT_ConnectFailed (omniORB)" for a code the vendor names, "OMG
// minor 2: IOR has no usable profile" for one of the OMG's, "omniORB
// minor 200" or "JacORB minor 7" for a code of a known vendor that the
// table does not hold; "" for a code of no known vendor (VMCID 0 among
// them).
std::string minor_code_text(const char *exception, guint32 minor);

#endif
