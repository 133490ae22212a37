// The live object of the tests' omniORB servers: a dynamic servant of
// IDL:Here:1.0 that takes any operation without arguments and returns
// nothing, served as "here" in a POA "live" of its own.
#ifndef TESTS_INTEROP_OMNIORB_HERE_H
#define TESTS_INTEROP_OMNIORB_HERE_H

#include <omniORB4/CORBA.h>

class Here : public PortableServer::DynamicImplementation {
 public:
  explicit Here(CORBA::ORB_ptr orb) : orb_(CORBA::ORB::_duplicate(orb)) {}
  void invoke(CORBA::ServerRequest_ptr request) override {
    CORBA::NVList_ptr args;
    orb_->create_list(0, args);
    request->arguments(args);
  }
  char *_primary_interface(const PortableServer::ObjectId &, PortableServer::POA_ptr) override {
    return CORBA::string_dup("IDL:Here:1.0");
  }

 private:
  CORBA::ORB_var orb_;
};

// Activates a Here as "here" in a new POA "live" under root, managed by
// manager; its reference.
inline CORBA::Object_ptr activate_here(CORBA::ORB_ptr orb, PortableServer::POA_ptr root,
                                       PortableServer::POAManager_ptr manager) {
  CORBA::PolicyList user_ids;
  user_ids.length(1);
  user_ids[0] = root->create_id_assignment_policy(PortableServer::USER_ID);
  PortableServer::POA_var live = root->create_POA("live", manager, user_ids);
  PortableServer::ObjectId_var id = PortableServer::string_to_ObjectId("here");
  live->activate_object_with_id(id, new Here(orb));
  return live->create_reference_with_id(id, "IDL:Here:1.0");
}

#endif
