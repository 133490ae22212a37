/* Reads a reference and gives a second holder a deep copy of its profiles:
 * the copy keeps the order, shares nothing with the source and outlives it.
 * Usage: copy-profiles IOR:... */
#include <stdio.h>
#include <string.h>

#include <iop/iop-profiles.h>
#include <platform/objref.h>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: copy-profiles IOR:...\n");
    return 2;
  }
  char *type_id = NULL;
  GError *error = NULL;
  CORBA_Object source = Brenk_Object_new(NULL, NULL);
  if (!Brenk_string_to_object(argv[1], &type_id, &source->profile_list, &error)) {
    fprintf(stderr, "copy-profiles: %s\n", error->message);
    g_error_free(error);
    Brenk_Object_release(source);
    return 1;
  }
  source->object_key = IOP_profiles_sync_objkey(source->profile_list);

  /* New records, strings, keys, component lists and octets: the copy's own. */
  CORBA_Object copy = Brenk_Object_new(NULL, NULL);
  copy->profile_list = IOP_profiles_copy(source->profile_list);
  copy->object_key = IOP_ObjectKey_copy(source->object_key);  /* NULL gives NULL */

  char *written = Brenk_object_to_string(source, type_id);
  Brenk_Object_release(source);  /* the source goes; the copy stays whole */
  char *written_copy = Brenk_object_to_string(copy, type_id);
  printf("%u profiles copied; the copy writes the same reference: %s\n", g_slist_length(copy->profile_list),
         strcmp(written, written_copy) == 0 ? "yes" : "no");
  printf("%s\n", written_copy);

  g_free(written);
  g_free(written_copy);
  g_free(type_id);
  Brenk_Object_release(copy);
  return 0;
}
