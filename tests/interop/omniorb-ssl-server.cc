// A small omniORB server on its SSL transport, for the ping tests over TLS.
// It holds one live object ("here", a dynamic servant of IDL:Here:1.0),
// prints its reference as "here IOR:...", then "ready", and serves until it
// is killed. Its certificate authority and its key (a PEM file holding the
// key and its certificate) come from the environment:
// SSL_CA_FILE, SSL_KEY_FILE; SSL_WANT_CLIENT=1 makes it refuse a client
// that shows no certificate its authority signed. Its endpoints come from
// the ORB options (-ORBendPoint giop:ssl:127.0.0.1:0, ...).
#include <omniORB4/CORBA.h>
#include <omniORB4/sslContext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "omniorb-here.h"

int main(int argc, char **argv) {
  const char *ca = getenv("SSL_CA_FILE"), *key = getenv("SSL_KEY_FILE"), *want = getenv("SSL_WANT_CLIENT");
  if (!ca || !key) {
    fprintf(stderr, "omniorb-ssl-server: SSL_CA_FILE and SSL_KEY_FILE name its authority and its key\n");
    return 2;
  }
  sslContext::certificate_authority_file = ca;
  sslContext::key_file = key;
  sslContext::key_file_password = "";
  sslContext::verify_mode =
      want && strcmp(want, "1") == 0 ? SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT : SSL_VERIFY_NONE;
  try {
    CORBA::ORB_var orb = CORBA::ORB_init(argc, argv);
    CORBA::Object_var obj = orb->resolve_initial_references("RootPOA");
    PortableServer::POA_var root = PortableServer::POA::_narrow(obj);
    PortableServer::POAManager_var manager = root->the_POAManager();
    CORBA::Object_var here = activate_here(orb, root, manager);
    CORBA::String_var ior = orb->object_to_string(here);
    printf("here %s\n", static_cast<const char *>(ior));
    manager->activate();
    printf("ready\n");
    fflush(stdout);
    orb->run();
  } catch (const CORBA::Exception &e) {
    fprintf(stderr, "omniorb-ssl-server: %s\n", e._name());
    return 1;
  }
  return 0;
}
