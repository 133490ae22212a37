/* The module's precondition check. A failed one is logged at GLib's error
 * level, which ends the process, in the form GLib's own assertions use, so
 * that the ORB's logs read alike whichever layer stopped it. */
#ifndef IOP_ASSERT_H
#define IOP_ASSERT_H

#include <glib.h>

#define IOP_SOURCE_PATH "iop-profiles"

#define IOP_ASSERT(expr)                                                     \
  do {                                                                       \
    if (G_UNLIKELY(!(expr)))                                                 \
      g_log(NULL, G_LOG_LEVEL_ERROR,                                         \
            "file %s: line %d (%s): assertion failed: (%s)",                 \
            IOP_SOURCE_PATH, __LINE__, __func__, #expr);                     \
  } while (0)

#endif
