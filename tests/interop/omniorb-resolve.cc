// Prints the reference omniORB makes of a stringified reference or a
// corbaloc: URL, so that tests can compare its reading with ours.
#include <omniORB4/CORBA.h>

#include <cstdio>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: omniorb-resolve URL\n");
    return 2;
  }
  int orb_argc = 1;
  try {
    CORBA::ORB_var orb = CORBA::ORB_init(orb_argc, argv);
    CORBA::Object_var obj = orb->string_to_object(argv[1]);
    CORBA::String_var ior = orb->object_to_string(obj);
    printf("%s\n", static_cast<const char *>(ior));
    orb->destroy();
  } catch (const CORBA::Exception &e) {
    fprintf(stderr, "omniorb-resolve: %s\n", e._name());
    return 1;
  }
  return 0;
}
