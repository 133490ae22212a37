/* Reads a reference and shows each profile as the ORB's diagnostics show
 * it (IOP_profile_dump), with the connection info its connection layer
 * takes from it (IOP_profile_get_info).
 * Usage: describe IOR:... */
#include <stdio.h>

#include <iop/iop-profiles.h>
#include <platform/objref.h>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: describe IOR:...\n");
    return 2;
  }
  GError *error = NULL;
  CORBA_Object obj = Brenk_Object_new(NULL, NULL);
  if (!Brenk_string_to_object(argv[1], NULL, &obj->profile_list, &error)) {
    fprintf(stderr, "describe: %s\n", error->message);
    g_error_free(error);
    Brenk_Object_release(obj);
    return 1;
  }
  /* Both need the key out of the profiles: the text shows the reference's. */
  obj->object_key = IOP_profiles_sync_objkey(obj->profile_list);

  for (GSList *l = obj->profile_list; l; l = l->next) {
    char *text = IOP_profile_dump(obj, l->data);
    printf("%s\n", text);
    g_free(text);

    /* The strings point into the profile, the module's constants or port. */
    GIOP_VersionIndex version;
    const char *protocol, *host, *service;
    gboolean ssl;
    char port[8];
    if (IOP_profile_get_info(obj, l->data, &version, &protocol, &host, &service, &ssl, port))
      printf("  connect: GIOP 1.%d, %s, host \"%s\", service \"%s\"%s\n", (int) version, protocol, host, service,
             ssl ? ", SSL" : "");
    else
      printf("  no connection\n");
  }
  Brenk_Object_release(obj);
  return 0;
}
