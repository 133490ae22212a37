#include "iop/iop-profiles.h"

#include "iop/iop-assert.h"
#include "iop/iop-internal.h"
#include "iop/list-lookahead.h"

void IOP_generate_profiles(CORBA_Object obj) {
  IOP_ASSERT(obj && (obj->profile_list == NULL) && obj->orb);
  CORBA_ORB orb = obj->orb;
  if (!orb->server_list) Brenk_ORB_start_servers(orb);
  if (!obj->object_key && obj->oa_object) obj->object_key = Brenk_OAObject_object_to_objkey(obj->oa_object);
  // Every local reference shares the ORB's one list: no copy, no allocation.
  obj->profile_list = orb->local_profiles;
  Brenk_register_objref(obj);
}

namespace {

void free_profiles(GSList *list) {
  IOP_profile_lists_released();
  iop::ProfileLookahead ahead;
  for (GSList *l = list; l; l = l->next) {
    ahead.step(l);
    IOP_profile_free(static_cast<IOP_Profile_rec *>(l->data));
  }
  g_slist_free(list);
}

}  // namespace

void IOP_delete_profiles(CORBA_ORB orb, GSList **profiles) {
  if (!profiles || !*profiles) return;
  // A local reference's list is the ORB's own: it goes with the ORB.
  if (orb && *profiles == orb->local_profiles) return;
  free_profiles(*profiles);
  *profiles = nullptr;
}

void IOP_shutdown_profiles(GSList *profiles) { free_profiles(profiles); }
