/* Reads a reference and moves its object key out of the profiles, as the
 * ORB's reference code does before it compares, hashes or describes them.
 * Usage: harvest-key IOR:... */
#include <ctype.h>
#include <stdio.h>

#include <iop/iop-profiles.h>
#include <platform/objref.h>

/* The key slots the harvest visits: IIOP and vendor profiles, and the
 * complete-object-key components of a multiple-components profile. */
static guint keys_left(GSList *profiles) {
  guint n = 0;
  for (GSList *l = profiles; l; l = l->next) {
    const IOP_Profile_rec *p = l->data;
    if (p->tag == IOP_TAG_INTERNET_IOP)
      n += ((const IOP_TAG_INTERNET_IOP_rec *) p)->object_key != NULL;
    else if (p->tag == IOP_TAG_BRENK_SPECIFIC)
      n += ((const IOP_TAG_BRENK_SPECIFIC_rec *) p)->object_key != NULL;
    else if (p->tag == IOP_TAG_MULTIPLE_COMPONENTS)
      for (GSList *c = ((const IOP_TAG_MULTIPLE_COMPONENTS_rec *) p)->components; c; c = c->next) {
        const IOP_Component_rec *component = c->data;
        if (component->tag == IOP_TAG_COMPLETE_OBJECT_KEY)
          n += ((const IOP_TAG_COMPLETE_OBJECT_KEY_rec *) component)->object_key != NULL;
      }
  }
  return n;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: harvest-key IOR:...\n");
    return 2;
  }
  char *type_id = NULL;
  GSList *profiles = NULL;
  GError *error = NULL;
  if (!Brenk_string_to_object(argv[1], &type_id, &profiles, &error)) {
    fprintf(stderr, "harvest-key: %s\n", error->message);
    g_error_free(error);
    return 1;
  }
  printf("keys in the profiles: %u\n", keys_left(profiles));

  /* The first key goes to the caller; the others are compared with it (a
   * warning is logged when they differ) and released. */
  IOP_ObjectKey *key = IOP_profiles_sync_objkey(profiles);
  if (key) {
    printf("key: %u octets:", key->_length);
    for (guint32 i = 0; i < key->_length; i++) printf(" %02x", key->_buffer[i]);
    printf(" (\"");
    for (guint32 i = 0; i < key->_length; i++) putchar(isprint(key->_buffer[i]) ? key->_buffer[i] : '.');
    printf("\")\n");
  } else {
    printf("key: none\n");
  }
  printf("keys in the profiles: %u\n", keys_left(profiles));
  /* A list already harvested has nothing left to give. */
  IOP_ObjectKey *again = IOP_profiles_sync_objkey(profiles);
  printf("harvested again: %s\n", again ? "a key" : "nothing");

  Brenk_free(key);  /* a typed value of the ORB core; NULL is ignored */
  IOP_delete_profiles(NULL, &profiles);
  g_free(type_id);
  return 0;
}
