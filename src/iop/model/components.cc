#include "iop/iop-profiles.h"

#include "iop/iop-internal.h"

void IOP_component_free(IOP_Component_rec *component) {
  if (component->tag == IOP_TAG_COMPLETE_OBJECT_KEY) {
    auto *c = reinterpret_cast<IOP_TAG_COMPLETE_OBJECT_KEY_rec *>(component);
    if (c->object_key) Brenk_free_T(c->object_key);
    c->object_key = nullptr;
  } else if (component->tag == IOP_TAG_CODE_SETS || component->tag == IOP_TAG_SSL_SEC_TRANS) {
    // These records own nothing.
  } else if (component->tag == IOP_TAG_GENERIC_SSL_SEC_TRANS) {
    g_free(reinterpret_cast<IOP_TAG_GENERIC_SSL_SEC_TRANS_rec *>(component)->service);
  } else {
    g_free(reinterpret_cast<IOP_UnknownComponent_rec *>(component)->component_data._buffer);
  }
  g_free(component);
}

void IOP_components_free(GSList **components) {
  for (GSList *l = *components; l; l = l->next) IOP_component_free(static_cast<IOP_Component_rec *>(l->data));
  g_slist_free(*components);
  *components = nullptr;
}
