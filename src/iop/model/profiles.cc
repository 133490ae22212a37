#include "iop/iop-profiles.h"

#include "iop/iop-internal.h"

void IOP_TAG_MULTIPLE_COMPONENTS_free(IOP_TAG_MULTIPLE_COMPONENTS_rec *profile) {
  IOP_components_free(&profile->components);
}

void IOP_TAG_INTERNET_IOP_free(IOP_TAG_INTERNET_IOP_rec *profile) {
  IOP_components_free(&profile->components);
  g_free(profile->host);
  g_free(profile->trailing_octets._buffer);
  if (profile->object_key) Brenk_free_T(profile->object_key);
  profile->object_key = nullptr;
}

void IOP_TAG_GENERIC_IOP_free(IOP_TAG_GENERIC_IOP_rec *profile) {
  IOP_components_free(&profile->components);
  g_free(profile->protocol_name);
  g_free(profile->host);
  g_free(profile->service);
}

void IOP_TAG_BRENK_SPECIFIC_free(IOP_TAG_BRENK_SPECIFIC_rec *profile) {
  g_free(profile->socket_path);
  if (profile->object_key) Brenk_free_T(profile->object_key);
  profile->object_key = nullptr;
}

// The octets are always the module's own g_malloc'd copy, whatever
// _release says.
void IOP_UnknownProfile_free(IOP_UnknownProfile_rec *profile) { g_free(profile->profile_data._buffer); }

void IOP_profile_free(IOP_Profile_rec *profile) {
  if (profile->tag == IOP_TAG_MULTIPLE_COMPONENTS)
    IOP_TAG_MULTIPLE_COMPONENTS_free(reinterpret_cast<IOP_TAG_MULTIPLE_COMPONENTS_rec *>(profile));
  else if (profile->tag == IOP_TAG_INTERNET_IOP)
    IOP_TAG_INTERNET_IOP_free(reinterpret_cast<IOP_TAG_INTERNET_IOP_rec *>(profile));
  else if (profile->tag == IOP_TAG_GENERIC_IOP)
    IOP_TAG_GENERIC_IOP_free(reinterpret_cast<IOP_TAG_GENERIC_IOP_rec *>(profile));
  else if (profile->tag == IOP_TAG_BRENK_SPECIFIC)
    IOP_TAG_BRENK_SPECIFIC_free(reinterpret_cast<IOP_TAG_BRENK_SPECIFIC_rec *>(profile));
  else
    IOP_UnknownProfile_free(reinterpret_cast<IOP_UnknownProfile_rec *>(profile));
  g_free(profile);
}
