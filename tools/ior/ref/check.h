/* `ior check`: the mistakes in a reference that make clients fail, each
 * with the field path it lies at, in three grades. */
#ifndef IOR_REF_CHECK_H
#define IOR_REF_CHECK_H

#include <string>
#include <vector>

#include <glib.h>

struct Finding {
  enum Grade { kError, kWarning, kNote };
  Grade grade;
  std::string path;     // "profiles[0].host"; "" for the reference as a whole
  std::string message;  // escaped: no control characters
};

const char *finding_grade_name(Finding::Grade g);

// Every finding for the octets of one reference (an encapsulation). A
// reference the module's readers reject gives one error and nothing else.
std::vector<Finding> check_octets(const guint8 *octets, gsize len);

// The same for reference after reference: what a check needs is kept from
// one to the next.
class CheckRun {
 public:
  CheckRun();
  ~CheckRun();
  CheckRun(const CheckRun &) = delete;
  CheckRun &operator=(const CheckRun &) = delete;
  // Findings for octets, into *out (cleared first).
  void check(GBytes *octets, std::vector<Finding> *out);

 private:
  struct State;
  State *state_;
};

// How a host reads to a client elsewhere: kPublic when it gives no cause
// for a finding (a qualified name, a public address). An IPv4 address in
// any spelling resolvers take ("127.1") is the address it means;
// kHostThisNetwork is 0.0.0.0/8 other than 0.0.0.0.
enum HostKind {
  kHostPublic,
  kHostLoopback,
  kHostUnspecified,
  kHostThisNetwork,
  kHostLinkLocal,
  kHostPrivate,
  kHostUnqualified
};
HostKind classify_host(const char *host);

#endif
