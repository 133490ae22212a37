// A small omniORB server for the ping and names tests. It holds one live
// object ("here", a dynamic servant of IDL:Here:1.0) and, in a POA of its
// own, objects that a servant locator serves without ever handing out a
// servant: for the key "forward" it raises ForwardRequest (to the
// reference given as the one argument, or to "here"), for "transient"
// TRANSIENT with omniORB's minor code for a failed connect, for any other
// OBJECT_NOT_EXIST with the OMG's minor code 4. It prints the references
// as "NAME IOR:..." lines, then "ready", and serves until it is killed.
// Its ORB options (-ORBendPoint, -ORBmaxGIOPVersion, ...) come before the
// argument.
#include <omniORB4/CORBA.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "omniorb-here.h"

namespace {

class Locator : public POA_PortableServer::ServantLocator {
 public:
  explicit Locator(CORBA::Object_ptr to) : to_(CORBA::Object::_duplicate(to)) {}
  PortableServer::Servant preinvoke(const PortableServer::ObjectId &oid, PortableServer::POA_ptr, const char *,
                                    PortableServer::ServantLocator::Cookie &) override {
    CORBA::String_var id = PortableServer::ObjectId_to_string(oid);
    if (strcmp(id, "forward") == 0) throw PortableServer::ForwardRequest(to_);
    if (strcmp(id, "transient") == 0) throw CORBA::TRANSIENT(0x41540002, CORBA::COMPLETED_NO);
    throw CORBA::OBJECT_NOT_EXIST(0x4f4d0004, CORBA::COMPLETED_NO);
  }
  void postinvoke(const PortableServer::ObjectId &, PortableServer::POA_ptr, const char *,
                  PortableServer::ServantLocator::Cookie, PortableServer::Servant) override {}

 private:
  CORBA::Object_var to_;
};

void print(CORBA::ORB_ptr orb, const char *name, CORBA::Object_ptr obj) {
  CORBA::String_var ior = orb->object_to_string(obj);
  printf("%s %s\n", name, static_cast<const char *>(ior));
}

}  // namespace

int main(int argc, char **argv) {
  try {
    CORBA::ORB_var orb = CORBA::ORB_init(argc, argv);
    if (argc > 2) {
      fprintf(stderr, "usage: omniorb-forwarder [-ORB...] [FORWARD-IOR]\n");
      return 2;
    }
    CORBA::Object_var obj = orb->resolve_initial_references("RootPOA");
    PortableServer::POA_var root = PortableServer::POA::_narrow(obj);
    PortableServer::POAManager_var manager = root->the_POAManager();

    CORBA::Object_var here = activate_here(orb, root, manager);
    CORBA::Object_var to = argc == 2 ? orb->string_to_object(argv[1]) : CORBA::Object::_duplicate(here);

    CORBA::PolicyList policies;
    policies.length(3);
    policies[0] = root->create_servant_retention_policy(PortableServer::NON_RETAIN);
    policies[1] = root->create_request_processing_policy(PortableServer::USE_SERVANT_MANAGER);
    policies[2] = root->create_id_assignment_policy(PortableServer::USER_ID);
    PortableServer::POA_var located = root->create_POA("located", manager, policies);
    PortableServer::ServantLocator_var locator = (new Locator(to))->_this();
    located->set_servant_manager(locator);

    print(orb, "here", here);
    for (const char *name : {"forward", "transient", "gone"}) {
      PortableServer::ObjectId_var id = PortableServer::string_to_ObjectId(name);
      CORBA::Object_var ref = located->create_reference_with_id(id, "IDL:Here:1.0");
      print(orb, name, ref);
    }
    manager->activate();
    printf("ready\n");
    fflush(stdout);
    orb->run();
  } catch (const CORBA::Exception &e) {
    fprintf(stderr, "omniorb-forwarder: %s\n", e._name());
    return 1;
  }
  return 0;
}
