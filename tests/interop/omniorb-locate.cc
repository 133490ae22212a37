// Asks omniORB, as a client, whether the object behind a reference is
// there: one LocateRequest, any forward followed as omniORB follows it.
// Prints "here", or the name of the exception omniORB raises (MARSHAL for
// a reply it cannot read), so that tests can hold ping's reading of a
// LocateReply to omniORB's.
#include <omniORB4/CORBA.h>

#include <cstdio>

namespace {

// omniORB's LocateRequest is a protected member of its object references.
struct Locating : omniObjRef {
  static void locate(omniObjRef *ref) { (ref->*(&Locating::_locateRequest))(); }
};

}  // namespace

int main(int argc, char **argv) {
  try {
    CORBA::ORB_var orb = CORBA::ORB_init(argc, argv);
    if (argc != 2) {
      fprintf(stderr, "usage: omniorb-locate [-ORB...] IOR\n");
      return 2;
    }
    CORBA::Object_var obj = orb->string_to_object(argv[1]);
    Locating::locate(obj->_PR_getobj());
    printf("here\n");
    orb->destroy();
  } catch (const CORBA::Exception &e) {
    printf("%s\n", e._name());
    return 1;
  }
  return 0;
}
