// A factory on omniORB for the scan tests' recorded capture: an operation
// of an interface no dissector knows that returns an object reference,
// the case a capture viewer shows as stub data.
//   omniorb-factory serve [-ORB...]   prints "factory IOR:...", "ready", serves
//   omniorb-factory call IOR [-ORB...] calls make() once, prints the result
// The servant is dynamic and the call made through the dynamic interface,
// so that no IDL compiler is needed.
#include <omniORB4/CORBA.h>

#include <cstdio>
#include <cstring>

namespace {

class Factory : public PortableServer::DynamicImplementation {
 public:
  explicit Factory(CORBA::ORB_ptr orb, CORBA::Object_ptr made)
      : orb_(CORBA::ORB::_duplicate(orb)), made_(CORBA::Object::_duplicate(made)) {}
  void invoke(CORBA::ServerRequest_ptr request) override {
    CORBA::NVList_ptr args;
    orb_->create_list(0, args);
    request->arguments(args);
    if (strcmp(request->operation(), "make") != 0) throw CORBA::BAD_OPERATION(0, CORBA::COMPLETED_NO);
    CORBA::Any result;
    result <<= made_.in();
    request->set_result(result);
  }
  char *_primary_interface(const PortableServer::ObjectId &, PortableServer::POA_ptr) override {
    return CORBA::string_dup("IDL:Factory:1.0");
  }

 private:
  CORBA::ORB_var orb_;
  CORBA::Object_var made_;
};

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2 || (strcmp(argv[1], "serve") != 0 && (strcmp(argv[1], "call") != 0 || argc < 3))) {
    fprintf(stderr, "usage: omniorb-factory serve [-ORB...] | call IOR [-ORB...]\n");
    return 2;
  }
  bool serve = strcmp(argv[1], "serve") == 0;
  const char *target = serve ? nullptr : argv[2];
  // The ORB takes the options behind the mode (and the reference).
  int skip = serve ? 1 : 2;
  int orb_argc = argc - skip;
  char **orb_argv = argv + skip;
  try {
    CORBA::ORB_var orb = CORBA::ORB_init(orb_argc, orb_argv);
    if (!serve) {
      CORBA::Object_var obj = orb->string_to_object(target);
      CORBA::Request_var req = obj->_request("make");
      req->set_return_type(CORBA::_tc_Object);
      req->invoke();
      CORBA::Object_ptr made;  // held by the request
      if (!(req->return_value() >>= made)) return 1;
      CORBA::String_var ior = orb->object_to_string(made);
      printf("%s\n", static_cast<const char *>(ior));
      orb->destroy();
      return 0;
    }
    CORBA::Object_var obj = orb->resolve_initial_references("RootPOA");
    PortableServer::POA_var root = PortableServer::POA::_narrow(obj);
    PortableServer::POAManager_var manager = root->the_POAManager();
    CORBA::PolicyList user_ids;
    user_ids.length(1);
    user_ids[0] = root->create_id_assignment_policy(PortableServer::USER_ID);
    PortableServer::POA_var poa = root->create_POA("factory", manager, user_ids);
    PortableServer::ObjectId_var made_id = PortableServer::string_to_ObjectId("made");
    CORBA::Object_var made = poa->create_reference_with_id(made_id, "IDL:Thing:1.0");
    PortableServer::ObjectId_var id = PortableServer::string_to_ObjectId("factory");
    poa->activate_object_with_id(id, new Factory(orb, made));
    CORBA::Object_var factory = poa->create_reference_with_id(id, "IDL:Factory:1.0");
    CORBA::String_var ior = orb->object_to_string(factory);
    printf("factory %s\nready\n", static_cast<const char *>(ior));
    fflush(stdout);
    manager->activate();
    orb->run();
  } catch (const CORBA::Exception &e) {
    fprintf(stderr, "omniorb-factory: %s\n", e._name());
    return 1;
  }
  return 0;
}
