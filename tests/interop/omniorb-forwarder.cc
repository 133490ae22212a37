// A small omniORB server for the ping and names tests. It holds one live
// object ("here", a dynamic servant of IDL:Here:1.0) and, in a POA of its
// own, objects made by a servant locator that never hands out a servant:
// for the key "forward" it raises ForwardRequest to the live object, for
// "transient" TRANSIENT with omniORB's minor code for a failed connect, and
// for "gone" OBJECT_NOT_EXIST with an OMG minor code. It prints the
// references as "NAME IOR:..." lines, then "ready", and serves until it is
// killed. Its ORB options (-ORBendPoint, -ORBmaxGIOPVersion, ...) come
// from its command line.
#include <omniORB4/CORBA.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

class Here : public PortableServer::DynamicImplementation {
 public:
  void invoke(CORBA::ServerRequest_ptr request) override {
    CORBA::NVList_ptr args;
    orb_->create_list(0, args);
    request->arguments(args);
  }
  char *_primary_interface(const PortableServer::ObjectId &, PortableServer::POA_ptr) override {
    return CORBA::string_dup("IDL:Here:1.0");
  }
  CORBA::ORB_var orb_;
};

// What the servant managers do for an object id: forward, or raise.
[[noreturn]] void refuse(const PortableServer::ObjectId &oid, CORBA::Object_ptr here) {
  CORBA::String_var id = PortableServer::ObjectId_to_string(oid);
  if (strcmp(id, "forward") == 0) throw PortableServer::ForwardRequest(here);
  if (strcmp(id, "transient") == 0) throw CORBA::TRANSIENT(0x41540002, CORBA::COMPLETED_NO);
  throw CORBA::OBJECT_NOT_EXIST(0x4f4d0004, CORBA::COMPLETED_NO);
}

class Locator : public POA_PortableServer::ServantLocator {
 public:
  explicit Locator(CORBA::Object_ptr here) : here_(CORBA::Object::_duplicate(here)) {}
  PortableServer::Servant preinvoke(const PortableServer::ObjectId &oid, PortableServer::POA_ptr, const char *,
                                    PortableServer::ServantLocator::Cookie &) override {
    refuse(oid, here_);
  }
  void postinvoke(const PortableServer::ObjectId &, PortableServer::POA_ptr, const char *,
                  PortableServer::ServantLocator::Cookie, PortableServer::Servant) override {}

 private:
  CORBA::Object_var here_;
};

class Activator : public POA_PortableServer::ServantActivator {
 public:
  explicit Activator(CORBA::Object_ptr here) : here_(CORBA::Object::_duplicate(here)) {}
  PortableServer::Servant incarnate(const PortableServer::ObjectId &oid, PortableServer::POA_ptr) override {
    refuse(oid, here_);
  }
  void etherealize(const PortableServer::ObjectId &, PortableServer::POA_ptr, PortableServer::Servant, CORBA::Boolean,
                   CORBA::Boolean) override {}

 private:
  CORBA::Object_var here_;
};

void print(CORBA::ORB_ptr orb, const char *name, CORBA::Object_ptr obj) {
  CORBA::String_var ior = orb->object_to_string(obj);
  printf("%s %s\n", name, static_cast<const char *>(ior));
}

}  // namespace

int main(int argc, char **argv) {
  try {
    CORBA::ORB_var orb = CORBA::ORB_init(argc, argv);
    CORBA::Object_var obj = orb->resolve_initial_references("RootPOA");
    PortableServer::POA_var root = PortableServer::POA::_narrow(obj);
    PortableServer::POAManager_var manager = root->the_POAManager();

    Here *here = new Here;
    here->orb_ = CORBA::ORB::_duplicate(orb);
    PortableServer::ObjectId_var here_id = PortableServer::string_to_ObjectId("here");
    CORBA::PolicyList user_ids;
    user_ids.length(1);
    user_ids[0] = root->create_id_assignment_policy(PortableServer::USER_ID);
    PortableServer::POA_var live = root->create_POA("live", manager, user_ids);
    live->activate_object_with_id(here_id, here);
    CORBA::Object_var here_ref = live->create_reference_with_id(here_id, "IDL:Here:1.0");

    CORBA::PolicyList policies;
    policies.length(3);
    policies[0] = root->create_servant_retention_policy(PortableServer::NON_RETAIN);
    policies[1] = root->create_request_processing_policy(PortableServer::USE_SERVANT_MANAGER);
    policies[2] = root->create_id_assignment_policy(PortableServer::USER_ID);
    PortableServer::POA_var located = root->create_POA("located", manager, policies);
    Locator *locator = new Locator(here_ref);
    PortableServer::ServantLocator_var locator_ref = locator->_this();
    located->set_servant_manager(locator_ref);

    policies[0] = root->create_servant_retention_policy(PortableServer::RETAIN);
    PortableServer::POA_var activated = root->create_POA("activated", manager, policies);
    Activator *activator = new Activator(here_ref);
    PortableServer::ServantActivator_var activator_ref = activator->_this();
    activated->set_servant_manager(activator_ref);

    // A POA whose manager discards every request: omniORB answers with
    // TRANSIENT, in a LocateReply too.
    CORBA::PolicyList none;
    PortableServer::POA_var discarding = root->create_POA("discarding", PortableServer::POAManager::_nil(), user_ids);
    PortableServer::POAManager_var discard = discarding->the_POAManager();
    discard->discard_requests(false);
    Here *held = new Here;
    held->orb_ = CORBA::ORB::_duplicate(orb);
    discarding->activate_object_with_id(here_id, held);
    CORBA::Object_var discarded = discarding->create_reference_with_id(here_id, "IDL:Here:1.0");
    print(orb, "discarded", discarded);

    print(orb, "here", here_ref);
    for (const char *name : {"forward", "transient", "gone"}) {
      PortableServer::ObjectId_var id = PortableServer::string_to_ObjectId(name);
      CORBA::Object_var ref = located->create_reference_with_id(id, "IDL:Here:1.0");
      print(orb, name, ref);
      ref = activated->create_reference_with_id(id, "IDL:Here:1.0");
      print(orb, (std::string("activated-") + name).c_str(), ref);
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
