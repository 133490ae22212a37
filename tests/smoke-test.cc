/*
 * Sends one object with four server endpoints through a stringified reference and back, checking
 * the type id, the profile count and that an object key is recovered.
 */
#include <gtest/gtest.h>
#include "iop/iop-profiles.h"
#include "platform/objref.h"
TEST(Smoke, RoundTrip) {
  CORBA_ORB orb = Brenk_ORB_new(GIOP_1_2);
  Brenk_ORB_add_server(orb, "IPv4", "box", "4660", FALSE);
  Brenk_ORB_add_server(orb, "IPv4", "box", "4661", TRUE);
  Brenk_ORB_add_server(orb, "IPv6", "box6", "2809", FALSE);
  Brenk_ORB_add_server(orb, "UNIX", "box", "/tmp/s", FALSE);
  const guint8 id[] = {0xaa, 0xbb, 0xcc};
  Brenk_OAObject *oa = Brenk_OAObject_new(id, 3);
  CORBA_Object obj = Brenk_Object_new(orb, oa);
  IOP_generate_profiles(obj);
  char *s = Brenk_object_to_string(obj, "IDL:A:1.0");
  printf("%s\n", s);
  char *tid; GSList *list; GError *e = nullptr;
  ASSERT_TRUE(Brenk_string_to_object(s, &tid, &list, &e));
  EXPECT_STREQ(tid, "IDL:A:1.0");
  // One more than the four servers added, so profiles do not map one to one onto servers.
  EXPECT_EQ(g_slist_length(list), 5u);
  IOP_ObjectKey *k = IOP_profiles_sync_objkey(list);
  ASSERT_TRUE(k);
  // Key and list were never attached to an object, so the test frees both itself.
  Brenk_free(k);
  IOP_delete_profiles(nullptr, &list);
  g_free(tid); g_free(s);
  Brenk_Object_release(obj);
  Brenk_OAObject_free(oa);
  Brenk_ORB_destroy(orb);
}
