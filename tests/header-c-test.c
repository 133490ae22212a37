/* The public header must stay plain C: the ORB's C code includes it. */
#include "iop/iop-profiles.h"

int main(void) {
  IOP_TAG_INTERNET_IOP_rec iiop = {IOP_TAG_INTERNET_IOP, GIOP_1_2, NULL, 0, NULL, NULL, {0, 0, NULL, FALSE}, 0, 0, 0};
  GSList *list = g_slist_prepend(NULL, &iiop);
  int ok = iiop.tag == 0 && IOP_profiles_sync_objkey(list) == NULL;
  g_slist_free(list);
  return ok ? 0 : 1;
}
