// A reference that omniORB gives ZIOP's policies, for the interoperability
// tests of TAG_POLICIES: compression enabled and a list of compressors,
// each given as an argument COMPRESSOR_ID:LEVEL (after the ORB's own
// options), on an IIOP 1.2 profile to 127.0.0.1:2809. Prints it as IOR:...
// and exits; it listens on nothing.
#include <omniORB4/CORBA.h>
#include <omniORB4/omniZIOP.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
  CORBA::ORB_var orb = CORBA::ORB_init(argc, argv);
  Compression::CompressorIdLevelList ids;
  ids.length(CORBA::ULong(argc - 1));
  for (int i = 1; i < argc; i++) {
    unsigned id = 0, level = 0;
    if (sscanf(argv[i], "%u:%u", &id, &level) != 2) {
      fprintf(stderr, "omniorb-ziop: %s is not COMPRESSOR_ID:LEVEL\n", argv[i]);
      return 2;
    }
    ids[CORBA::ULong(i - 1)].compressor_id = Compression::CompressorId(id);
    ids[CORBA::ULong(i - 1)].compression_level = Compression::CompressionLevel(level);
  }
  {
    CORBA::PolicyList policies;
    policies.length(2);
    policies[0] = omniZIOP::create_compression_enabling_policy(true);
    policies[1] = omniZIOP::create_compression_id_level_list_policy(ids);
    CORBA::Object_var plain = orb->string_to_object("corbaloc::1.2@127.0.0.1:2809/ziop");
    CORBA::Object_var ziop = omniZIOP::setServerPolicies(plain, policies);
    CORBA::String_var text = orb->object_to_string(ziop);
    printf("%s\n", static_cast<const char *>(text));
  }
  orb->destroy();
  return 0;
}
