/* Reads a stringified reference with the module's reader and lists what it
 * holds: the type id, then each profile by its kind.
 * Usage: read-ior IOR:... */
#include <stdio.h>

#include <iop/iop-profiles.h>
#include <platform/objref.h>

static void print_profile(guint index, const IOP_Profile_rec *profile) {
  printf("profile %u: ", index);
  if (profile->tag == IOP_TAG_INTERNET_IOP) {
    const IOP_TAG_INTERNET_IOP_rec *iiop = (const IOP_TAG_INTERNET_IOP_rec *) profile;
    printf("IIOP 1.%d %s port %u, key of %u octets, components: %u\n", (int) iiop->iiop_version, iiop->host,
           iiop->port, iiop->object_key->_length, g_slist_length(iiop->components));
  } else if (profile->tag == IOP_TAG_GENERIC_IOP) {
    const IOP_TAG_GENERIC_IOP_rec *giop = (const IOP_TAG_GENERIC_IOP_rec *) profile;
    printf("generic 1.%d protocol %s host %s service %s\n", (int) giop->iiop_version, giop->protocol_name,
           giop->host, giop->service);
  } else if (profile->tag == IOP_TAG_BRENK_SPECIFIC) {
    const IOP_TAG_BRENK_SPECIFIC_rec *os = (const IOP_TAG_BRENK_SPECIFIC_rec *) profile;
    printf("vendor socket %s, IPv6 port %u\n", os->socket_path, os->ip6_port);
  } else if (profile->tag == IOP_TAG_MULTIPLE_COMPONENTS) {
    const IOP_TAG_MULTIPLE_COMPONENTS_rec *mc = (const IOP_TAG_MULTIPLE_COMPONENTS_rec *) profile;
    printf("multiple components, components: %u\n", g_slist_length(mc->components));
  } else {
    const IOP_UnknownProfile_rec *unknown = (const IOP_UnknownProfile_rec *) profile;
    printf("tag 0x%x, kept as %u octets\n", unknown->tag, unknown->profile_data._length);
  }
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: read-ior IOR:...\n");
    return 2;
  }
  GError *error = NULL;
  GBytes *octets = Brenk_string_to_octets(argv[1], &error);
  if (!octets) {
    fprintf(stderr, "read-ior: %s\n", error->message);
    g_error_free(error);
    return 1;
  }
  /* A stringified reference is an encapsulation: its first octet names the
   * byte order of the rest. The buffer holds a copy of the octets. */
  gsize n;
  const guint8 *data = g_bytes_get_data(octets, &n);
  RecvBuffer *buf = giop_recv_buffer_new_encapsulation(data, n);
  g_bytes_unref(octets);

  char *type_id = NULL;  /* left as it is for the nil reference */
  GSList *profiles = NULL;
  if (Brenk_demarshal_IOR(NULL, buf, &type_id, &profiles)) {  /* TRUE: it failed, nothing to release */
    fprintf(stderr, "read-ior: not a well-formed reference\n");
    giop_recv_buffer_unuse(buf);
    return 1;
  }
  /* The type id points into the buffer's octets: read it before they go. */
  printf("type id: %s\n", type_id ? type_id : "(the nil reference)");
  guint index = 0;
  for (GSList *l = profiles; l; l = l->next) print_profile(index++, l->data);

  /* The list, its records and the keys they still hold are the caller's. */
  IOP_delete_profiles(NULL, &profiles);
  giop_recv_buffer_unuse(buf);
  return 0;
}
