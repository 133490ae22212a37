/* Gives a new local object reference the ORB's own profiles and writes its
 * IOR with the module's writer, as "IOR:" and the hex of the encapsulation.
 * Usage: own-profiles */
#include <stdio.h>

#include <iop/iop-profiles.h>

int main(void) {
  /* The ORB's servers: IPv4 with and without SSL, IPv6 and a UNIX socket. */
  CORBA_ORB orb = Brenk_ORB_new(GIOP_1_2);
  Brenk_ORB_add_server(orb, "IPv4", "orb.example", "2809", FALSE);
  Brenk_ORB_add_server(orb, "IPv4", "orb.example", "2810", TRUE);
  Brenk_ORB_add_server(orb, "IPv6", "orb.example", "2811", FALSE);
  Brenk_ORB_add_server(orb, "UNIX", "orb.example", "/run/orb.sock", FALSE);

  /* The first reference starts the servers; IOP_start_profiles then builds
   * the list that every local reference shares. The key comes from the
   * object adaptor's object. */
  Brenk_OAObject *servant = Brenk_OAObject_new((const guint8 *) "echo", 4);
  CORBA_Object obj = Brenk_Object_new(orb, servant);
  IOP_generate_profiles(obj);
  printf("%u profiles, shared with the ORB: %s\n", g_slist_length(obj->profile_list),
         obj->profile_list == orb->local_profiles ? "yes" : "no");

  /* The IOR as an encapsulation: a byte-order octet, the type id, the
   * profile count, then each profile as IOP_profile_marshal writes it (with
   * the reference's key). */
  SendBuffer *buf = giop_send_buffer_new();
  giop_send_buffer_append(buf, &buf->header.flags, 1);
  giop_send_buffer_append_string(buf, "IDL:Echo:1.0");
  guint32 count = g_slist_length(obj->profile_list);
  giop_send_buffer_append_aligned(buf, &count, 4);
  for (GSList *l = obj->profile_list; l; l = l->next) IOP_profile_marshal(obj, buf, l->data);

  GBytes *bytes = giop_send_buffer_to_bytes(buf);
  gsize n;
  const guint8 *octets = g_bytes_get_data(bytes, &n);
  printf("IOR:");
  for (gsize i = 0; i < n; i++) printf("%02x", octets[i]);
  printf("\n");

  g_bytes_unref(bytes);
  giop_send_buffer_free(buf);
  /* The reference leaves the shared list alone (IOP_delete_profiles); the
   * ORB releases it when it goes (IOP_shutdown_profiles). */
  Brenk_Object_release(obj);
  Brenk_OAObject_free(servant);
  Brenk_ORB_destroy(orb);
  return 0;
}
