/* Reads two references, harvests their keys and compares them as the ORB
 * matches an arriving reference with one it knows: the keys by equality
 * and hash, the profiles pairwise by endpoint, and the profiles folded
 * into one hash per reference.
 * Usage: compare-hash IOR:... IOR:... */
#include <stdio.h>

#include <iop/iop-profiles.h>
#include <platform/objref.h>

/* The module logs through GLib, at warning level and with no domain. */
static void print_warning(const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer data) {
  (void) domain, (void) level, (void) data;
  printf("  warning: %s\n", message);
}

/* A reference as the ORB holds one: its own profile list and its key. */
static CORBA_Object read_reference(const char *text) {
  GSList *profiles = NULL;
  GError *error = NULL;
  if (!Brenk_string_to_object(text, NULL, &profiles, &error)) {
    fprintf(stderr, "compare-hash: %s\n", error->message);
    g_error_free(error);
    return NULL;
  }
  CORBA_Object obj = Brenk_Object_new(NULL, NULL);
  obj->profile_list = profiles;
  obj->object_key = IOP_profiles_sync_objkey(profiles);
  return obj;
}

static guint32 fold(CORBA_Object obj) {
  guint32 hash = 0;
  for (GSList *l = obj->profile_list; l; l = l->next) IOP_profile_hash(l->data, &hash);
  return hash;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: compare-hash IOR:... IOR:...\n");
    return 2;
  }
  g_log_set_handler(NULL, G_LOG_LEVEL_WARNING, print_warning, NULL);
  CORBA_Object a = read_reference(argv[1]);
  CORBA_Object b = a ? read_reference(argv[2]) : NULL;
  if (!b) {
    Brenk_Object_release(a);
    return 1;
  }

  if (a->object_key && b->object_key)
    printf("keys: %s, hashes 0x%08x and 0x%08x\n", IOP_ObjectKey_equal(a->object_key, b->object_key) ? "equal" : "different",
           IOP_ObjectKey_hash(a->object_key), IOP_ObjectKey_hash(b->object_key));
  GSList *pa = a->profile_list, *pb = b->profile_list;
  for (guint i = 0; pa && pb; pa = pa->next, pb = pb->next, i++) {
    printf("profile %u: tag 0x%x and 0x%x\n", i, ((IOP_Profile_rec *) pa->data)->tag, ((IOP_Profile_rec *) pb->data)->tag);
    printf("  %s\n", IOP_profile_equal(a, b, pa->data, pb->data) ? "same endpoint" : "not the same endpoint");
  }
  printf("profiles folded: 0x%08x and 0x%08x\n", fold(a), fold(b));

  /* Each reference's list, records and key go with it. */
  Brenk_Object_release(a);
  Brenk_Object_release(b);
  return 0;
}
