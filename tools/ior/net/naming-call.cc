#include "net/naming-call.h"

#include "net/giop-exchange.h"
#include "net/naming.h"

namespace {

bool refuses_operation(const GiopReply &r) {
  return r.status == GIOP_REPLY_SYSTEM_EXCEPTION &&
         (r.exception == "IDL:omg.org/CORBA/BAD_OPERATION:1.0" || r.exception == "IDL:omg.org/CORBA/NO_IMPLEMENT:1.0");
}

}  // namespace

void naming_try(const std::vector<NamingTarget> &targets, guint refuse, gint64 deadline_us, double timeout_s,
                const NamingAttemptFn &attempt, NamingAttempt *out) {
  gint64 by = MIN(deadline_us, g_get_monotonic_time() + gint64(timeout_s * G_USEC_PER_SEC));
  std::string refusal;
  for (const NamingTarget &target : targets) {
    double seconds = double(by - g_get_monotonic_time()) / G_USEC_PER_SEC;
    out->where = target.where;
    if (seconds <= 0) {
      out->timed_out = true;
      out->error = target.where + ": not reached: no time left";
      return;
    }
    IOP_ObjectKey key;
    PingTarget t = target.ping(&key, refuse);
    GError *e = nullptr;
    if ((out->ok = attempt(target, t, seconds, &e))) return;
    bool refused = g_error_matches(e, IOR_GIOP_ERROR, IOR_GIOP_ERROR_REFUSED);
    bool next = ior_giop_error_tries_next(e);
    if (refused) {
      if (refusal.empty()) refusal = e->message;
    } else {
      out->timed_out = e->code == IOR_GIOP_ERROR_TIMED_OUT;
      out->error = target.where + ": " + e->message;
    }
    g_error_free(e);
    if (!next) return;
  }
  // Only refusals: what the reference may not lead to, and how to lift it.
  out->refused = out->error.empty() && !refusal.empty();
  if (out->refused) out->error = naming_refusal_text(refusal);
  if (out->error.empty()) out->error = "no address to call";
}

void naming_exchange(const std::vector<NamingTarget> &targets, guint refuse, const NamingRequestFn &make,
                     gint64 deadline_us, double timeout_s, NamingExchange *out) {
  NamingAttempt a;
  naming_try(
      targets, refuse, deadline_us, timeout_s,
      [&](const NamingTarget &to, const PingTarget &t, double seconds, GError **error) {
        GBytes *request = make(to);
        bool ok = giop_exchange(&t, request, seconds, kNamingMaxReplyBody, &out->reply, error);
        g_bytes_unref(request);
        return ok;
      },
      &a);
  out->timed_out = a.timed_out;
  out->refused = a.refused;
  out->where = a.where;
  if (!a.ok) out->error = a.error;
}

NamingAnswer::~NamingAnswer() {
  if (forward) g_bytes_unref(forward);
  giop_recv_buffer_unuse(reply.body);
  reply.body = nullptr;
  if (message_) g_bytes_unref(message_);
}

void naming_answer_read(GBytes *message, guint32 request_id, NamingAnswer *out) {
  out->message_ = g_bytes_ref(message);
  GiopReply &r = out->reply;
  GError *e = nullptr;
  out->kind = NamingAnswer::kFailed;
  if (!giop_reply_parse(message, request_id, &r, &e)) {
    out->error = e->message;
    g_error_free(e);
    return;
  }
  out->exception = r.status == GIOP_REPLY_USER_EXCEPTION || r.status == GIOP_REPLY_SYSTEM_EXCEPTION;
  switch (r.status) {
    case GIOP_REPLY_NO_EXCEPTION:
      out->kind = NamingAnswer::kReply;
      return;
    case GIOP_REPLY_LOCATION_FORWARD:
    case GIOP_REPLY_LOCATION_FORWARD_PERM:
      out->forward = giop_reply_object(r.body, &e);
      if (out->forward) {
        out->kind = NamingAnswer::kForward;
      } else {
        out->error = std::string(giop_reply_status_name(r.status)) + ": " + e->message;
        g_error_free(e);
      }
      return;
    case GIOP_REPLY_USER_EXCEPTION:
      out->error = std::string("USER_EXCEPTION ") + naming_exception_text(r.body, r.exception, r.detail);
      return;
    case GIOP_REPLY_SYSTEM_EXCEPTION:
      out->not_context = refuses_operation(r);
      out->error = out->not_context ? "not a naming context: it answers " + r.detail : "SYSTEM_EXCEPTION " + r.detail;
      return;
    default:
      out->error = std::string("the service answered ") + giop_reply_status_name(r.status);
  }
}

GBytes *naming_reply_object(const GiopReply &reply, std::string *why) {
  GError *error = nullptr;
  GBytes *obj = giop_reply_object(reply.body, &error);
  if (!obj) {
    *why = error->message;
    g_error_free(error);
  }
  return obj;
}

GBytes *naming_resolve(const NamingTarget &at, const CosName &name, double timeout_s, const TargetsFn &targets,
                       guint refuse, std::string *why) {
  gint64 deadline = g_get_monotonic_time() + gint64(timeout_s * G_USEC_PER_SEC);
  std::vector<NamingTarget> to = {at};
  for (int forwards = 0;; forwards++) {
    constexpr guint32 kId = 1;
    NamingExchange x;
    naming_exchange(
        to, forwards ? refuse : 0,
        [&name](const NamingTarget &t) {
          return naming_resolve_request(kId, t.key.data(), t.key.size(), name, t.version);
        },
        deadline, timeout_s, &x);
    if (!x.reply) {
      *why = x.error;
      return nullptr;
    }
    NamingAnswer a;
    naming_answer_read(x.reply, kId, &a);
    if (a.kind == NamingAnswer::kReply) {
      GBytes *obj = naming_reply_object(a.reply, why);
      if (!obj) *why = x.where + ": " + *why;
      return obj;
    }
    if (a.kind == NamingAnswer::kFailed) {
      *why = a.exception ? a.error : x.where + ": " + a.error;
      return nullptr;
    }
    if (forwards >= kNamingMaxForwards) {
      *why = x.where + ": forwarded more than " + std::to_string(kNamingMaxForwards) + " times";
      return nullptr;
    }
    std::string fwhy;
    to = targets(a.forward, &fwhy);
    if (to.empty()) {
      *why = x.where + ": " + giop_reply_status_name(a.reply.status) + ": " + fwhy;
      return nullptr;
    }
  }
}
