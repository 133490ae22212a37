#include "iop/iop-profiles.h"

#include "iop/iop-internal.h"
#include "iop/list-lookahead.h"

namespace {

#define IOP_KEY_MISMATCH_WARNING                      \
  "Object Keys in different profiles don't match.\n" \
  "Scream and Shout on iop-profiles-list@lists.iop-profiles.invalid\n" \
  ".You might want to mention what ORB you're using\n"

struct Harvest {
  IOP_ObjectKey *key = nullptr;
  gboolean match = TRUE;

  // The first key met goes to the caller; every later one is compared with
  // it and released. An empty slot after the first key is passed over: it
  // has nothing to compare.
  void visit(IOP_ObjectKey **slot) {
    if (!key) {
      key = *slot;
    } else if (*slot) {
      match = IOP_ObjectKey_equal(key, *slot);
      Brenk_free(*slot);
    }
    *slot = nullptr;
  }
};

}  // namespace

IOP_ObjectKey *IOP_profiles_sync_objkey(GSList *profiles) {
  Harvest h;
  iop::ProfileLookahead ahead;
  for (GSList *l = profiles; l; l = l->next) {
    ahead.step(l);
    auto *profile = static_cast<IOP_Profile_rec *>(l->data);
    if (profile->tag == IOP_TAG_MULTIPLE_COMPONENTS) {
      auto *mc = reinterpret_cast<IOP_TAG_MULTIPLE_COMPONENTS_rec *>(profile);
      for (GSList *c = mc->components; c; c = c->next) {
        auto *comp = static_cast<IOP_Component_rec *>(c->data);
        if (comp->tag == IOP_TAG_COMPLETE_OBJECT_KEY)
          h.visit(&reinterpret_cast<IOP_TAG_COMPLETE_OBJECT_KEY_rec *>(comp)->object_key);
      }
    } else if (profile->tag == IOP_TAG_INTERNET_IOP) {
      h.visit(&reinterpret_cast<IOP_TAG_INTERNET_IOP_rec *>(profile)->object_key);
    } else if (profile->tag == IOP_TAG_BRENK_SPECIFIC) {
      h.visit(&reinterpret_cast<IOP_TAG_BRENK_SPECIFIC_rec *>(profile)->object_key);
    }
    if (!h.match) g_log(nullptr, G_LOG_LEVEL_WARNING, IOP_KEY_MISMATCH_WARNING);
  }
  return h.key;
}
