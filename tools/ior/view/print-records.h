/* Profile records as text, one line per profile and component. */
#ifndef IOR_PRINT_RECORDS_H
#define IOR_PRINT_RECORDS_H

#include <glib.h>

void print_profile_records(GString *out, GSList *profiles);

#endif
