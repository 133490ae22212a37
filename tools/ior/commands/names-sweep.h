/* `ior names`: a sweep of a naming service over GIOP, with no ORB library.
 * The context is listed (and its binding iterator drained), every binding
 * resolved, every nested context listed in turn (each once, to a bounded
 * depth), and every object asked once whether it answers. Network calls
 * run a few at a time on worker threads; the references they return are
 * read and checked on the calling thread. */
#ifndef IOR_COMMANDS_NAMES_SWEEP_H
#define IOR_COMMANDS_NAMES_SWEEP_H

#include <memory>
#include <string>
#include <vector>

#include "commands/ping-target.h"
#include "net/tls-client.h"
#include "ref/check.h"
#include "ref/decoded.h"

struct SweepOptions {
  double timeout = 5;       // each connect and reply
  guint jobs = 8;           // calls at a time
  guint max_bindings = 10000;
  guint max_depth = 8;      // contexts below the first
  // The addresses called (the first of each reference's, as the mode
  // leaves them), and the client for the secure ones.
  TlsMode tls = TlsMode::kNone;
  TlsClient *tls_client = nullptr;
};

struct BindingRow {
  enum Answer { kHere, kForwarded, kUnknown, kNoAnswer, kUnresolved, kNotAsked };
  std::string name;   // "a/b.kind/c", escaped
  bool context = false;
  std::string type_id;                  // escaped
  std::vector<std::string> addresses;   // "host:port", escaped
  std::vector<Finding> findings;
  Answer answer = kNotAsked;
  std::string status;                   // "OBJECT_HERE", or the reply's exception
  double round_trip_ms = -1;
  std::string detail;                   // what went wrong, where it was forwarded
  std::string note;                     // for a context: listed already, too deep
};

const char *binding_answer_name(BindingRow::Answer a);

struct SweepResult {
  std::vector<BindingRow> rows;        // sorted by name
  std::vector<std::string> errors;     // "NAME: MESSAGE" of contexts that did not list
  bool capped = false;                 // --max reached
};

// Sweeps the context the reference names. name (possibly empty) is
// resolved in it first.
SweepResult names_sweep(std::shared_ptr<DecodedRef> root, const std::string &root_name, const SweepOptions &o);

#endif
