/* One call to a naming service and what its reply comes to: the reply to
 * read on, a forward to follow, or a failure said in a line; and resolve
 * made whole, forwards and all, for a corbaname: URL. */
#ifndef IOR_NET_NAMING_CALL_H
#define IOR_NET_NAMING_CALL_H

#include <glib.h>

#include <functional>
#include <string>
#include <vector>

#include "common/cos-name.h"
#include "net/giop-request.h"
#include "net/naming-target.h"

// Forwards followed for one call before it counts as failed.
constexpr int kNamingMaxForwards = 4;
// A reply of the naming service never needs more: a list chunk of
// bindings, or one reference.
constexpr guint32 kNamingMaxReplyBody = 4u << 20;

// How trying a reference's addresses ended.
struct NamingAttempt {
  bool ok = false;
  bool timed_out = false;  // the time ran out
  bool refused = false;    // every address was of a kind refused: error says why
  std::string error;       // otherwise why not: "HOST:PORT: no reply within 5 s"
  std::string where;       // the address of the last target tried
};
// What is done with one address, within seconds: FALSE with error set.
using NamingAttemptFn =
    std::function<bool(const NamingTarget &to, const PingTarget &t, double seconds, GError **error)>;
// Tries the targets in order, all within one timeout_s (and by the
// deadline), until one attempt works or fails in a way the next address
// cannot mend: an address of a kind refused, a refused connection and a
// name that does not resolve go on to the next.
void naming_try(const std::vector<NamingTarget> &targets, guint refuse, gint64 deadline_us, double timeout_s,
                const NamingAttemptFn &attempt, NamingAttempt *out);

// The exchange of one request on a connection of its own, by the
// deadline (and within timeout_s), with the first of the targets; with
// refuse (kinds of address, net/address-kind.h) set, for a reference that
// came off the network, with the first whose address is none of them.
struct NamingExchange {
  GBytes *reply = nullptr;  // the whole message, when one came
  std::string error;        // otherwise why not: "HOST:PORT: no reply within 5 s"
  bool timed_out = false;   // the time ran out
  bool refused = false;     // every address was of a kind refused: error says why
  std::string where;  // the target's address
  NamingExchange() = default;
  NamingExchange(const NamingExchange &) = delete;
  NamingExchange &operator=(const NamingExchange &) = delete;
  ~NamingExchange() {
    if (reply) g_bytes_unref(reply);
  }
};
// The request is made for the target chosen, with its key and version.
using NamingRequestFn = std::function<GBytes *(const NamingTarget &to)>;
void naming_exchange(const std::vector<NamingTarget> &targets, guint refuse, const NamingRequestFn &make,
                     gint64 deadline_us, double timeout_s, NamingExchange *out);

// What a reply to a naming call comes to.
struct NamingAnswer {
  enum Kind { kReply, kForward, kFailed };
  Kind kind = kFailed;
  GiopReply reply;            // kReply: a NO_EXCEPTION reply, at its body
  GBytes *forward = nullptr;  // kForward: the reference to send the call to instead
  std::string error;          // kFailed: "USER_EXCEPTION NotFound (missing_node)"
  bool not_context = false;   // kFailed because the object does not have the operation
  bool exception = false;     // kFailed by an exception the reply carries, not by a reply that does not read
  NamingAnswer() = default;
  NamingAnswer(const NamingAnswer &) = delete;
  NamingAnswer &operator=(const NamingAnswer &) = delete;
  ~NamingAnswer();

 private:
  friend void naming_answer_read(GBytes *, guint32, NamingAnswer *);
  GBytes *message_ = nullptr;  // the reply reads over it
};
// The reply (a whole message) to the request with the id. An object that
// answers a naming operation with BAD_OPERATION or NO_IMPLEMENT is not a
// naming context: error says so.
void naming_answer_read(GBytes *message, guint32 request_id, NamingAnswer *out);

// The object a NO_EXCEPTION reply returns, or NULL with *why set.
GBytes *naming_reply_object(const GiopReply &reply, std::string *why);

// Resolves the name in the context at `at` (the user's own target),
// following forwards (to none of the kinds of address refuse names), all
// by timeout_s. The reference's octets (an encapsulation), or NULL with
// *why set.
GBytes *naming_resolve(const NamingTarget &at, const CosName &name, double timeout_s, const TargetsFn &targets,
                       guint refuse, std::string *why);

#endif
