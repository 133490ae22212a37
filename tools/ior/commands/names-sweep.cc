/*
 * Walks a tree of naming contexts and gathers a row for each binding: a list call yields bindings,
 * each is resolved, the reference that comes back is located, and a context among them is listed
 * in turn. Blocking network calls run on a thread pool, while replies are parsed and the state is
 * changed only on the thread that called names_sweep. Each step queues a job whose done function
 * starts the next steps, and the walk ends when no job is pending. The set of visited contexts and
 * the limits on depth and bindings keep it finite.
 */
#include "commands/names-sweep.h"

#include <algorithm>
#include <functional>
#include <set>

#include "commands/ping-target.h"
#include "common/cos-name.h"
#include "common/report.h"
#include "common/text-escape.h"
#include "net/giop-exchange.h"
#include "net/giop-request.h"
#include "net/naming.h"
#include "view/component-view.h"

namespace {

// A reply of the naming service never needs more: a list chunk of
// kChunk bindings, or one reference.
constexpr guint32 kMaxReplyBody = 4u << 20;
// Asked for in a list and in each next_n, and passed to the parsers of their replies too.
constexpr guint32 kChunk = 100;
// Forwards followed for one call before it counts as failed.
constexpr int kMaxForwards = 4;

// Somewhere to send a request: a reference, and the endpoint taken from it.
struct Endpoint {
  // Held together with the target, so that the reference lives as long as any callback that still
  // holds the endpoint.
  std::shared_ptr<DecodedRef> ref;
  RefTarget target;
};

// Work for a worker thread (run), and what to do with its outcome on the
// sweeping thread (done).
struct Job {
  // run may touch only what it has captured, for it runs beside the sweep; done may change the
  // sweep's state and queue more jobs.
  std::function<void()> run, done;
};

// NULL, with *why set, when the reference gives nowhere to send to. The endpoint is shared because
// several pending callbacks may hold it at once.
std::shared_ptr<Endpoint> endpoint_of(std::shared_ptr<DecodedRef> ref, std::string *why) {
  auto e = std::make_shared<Endpoint>();
  e->ref = std::move(ref);
  if (!ref_target(*e->ref, &e->target, why)) return nullptr;
  return e;
}

// A reference that came off the wire, read and checked here.
std::shared_ptr<DecodedRef> decode(GBytes *octets, std::string *why) {
  auto ref = std::make_shared<DecodedRef>();
  GError *error = nullptr;
  std::vector<RefNote> notes;
  {
    NoteCapture capture(&notes);  // kept quiet: check's findings say what matters
    if (!ior_decode_octets(octets, ref.get(), &error, ior::wire::Detail::kSummary)) {
      *why = std::string("the reference does not read: ") + error->message;
      g_error_free(error);
      return nullptr;
    }
  }
  return ref;
}

// Address and object key together tell contexts apart: two names bound to the same key at the same
// address give the same string, which is how a loop in the naming graph is noticed.
std::string identity(const Endpoint &e) {
  return e.target.where + "/" + hex_string(e.target.key._buffer, e.target.key._length);
}

// The members are used without a lock because only the sweeping thread reads or changes them. The
// exception is done_, a queue that does its own locking, through which workers hand back finished
// jobs.
class Sweep {
 public:
  Sweep(const SweepOptions &o) : o_(o) {
    // Made before the pool, whose workers push to it.
    done_ = g_async_queue_new();
    pool_ = g_thread_pool_new(
        [](gpointer data, gpointer self) {
          auto *job = static_cast<Job *>(data);
          job->run();
          // From here the job belongs to the sweeping thread, which deletes it after done.
          g_async_queue_push(static_cast<Sweep *>(self)->done_, job);
        },
        this, gint(o.jobs), FALSE, nullptr);
  }
  ~Sweep() {
    // Lets queued jobs finish and waits for the workers, so that none can push to done_ once it is
    // released.
    g_thread_pool_free(pool_, FALSE, TRUE);
    g_async_queue_unref(done_);
  }

  SweepResult run(std::shared_ptr<DecodedRef> root, const std::string &root_name) {
    std::string why;
    auto e = endpoint_of(root, &why);
    if (!e) {
      result_.errors.push_back(why);
      return std::move(result_);
    }
    CosName name;
    cos_name_parse(root_name, &name, &why);  // read once by the caller already
    if (name.empty()) {
      // Marked before it is listed, so that a binding leading back to the root is not listed
      // again.
      visited_.insert(identity(*e));
      list(e, {}, 0);
    } else {
      std::string label = cos_name_display(name);
      // The root name is resolved in the given reference first, and the context that comes back
      // becomes depth 0 of the walk.
      call(e, [name](guint32 id, const Endpoint &at) { return resolve_request(id, at, name); },
           [this, label](GiopReply *reply, const std::string &error, std::shared_ptr<Endpoint>) {
             std::string why = error;
             GBytes *obj = reply ? reply_object(reply, &why) : nullptr;
             std::shared_ptr<Endpoint> ctx;
             if (obj) {
               auto ref = decode(obj, &why);
               if (ref) ctx = endpoint_of(ref, &why);
               g_bytes_unref(obj);
             }
             if (!ctx) {
               result_.errors.push_back(label + ": " + why);
               return;
             }
             visited_.insert(identity(*ctx));
             list(ctx, {}, 0);
           });
    }
    // The count is tested only after done has run, so work queued by done keeps the loop going.
    // With one list job out, the pop takes pending_ from 1 to 0, and a reply of three bindings
    // then raises it to 3.
    while (pending_) {
      auto *job = static_cast<Job *>(g_async_queue_pop(done_));
      pending_--;
      job->done();
      delete job;
      progress();
    }
    ior::report_progress("");
    // Sorted only now that no job is left: until then callbacks find their rows by index, and
    // moving a row would send an answer to the wrong binding.
    std::sort(result_.rows.begin(), result_.rows.end(),
              [](const BindingRow &a, const BindingRow &b) { return a.name < b.name; });
    return std::move(result_);
  }

 private:
  using Request = std::function<GBytes *(guint32 id, const Endpoint &at)>;
  // The reply (NULL on error, then error says why) and the endpoint that
  // answered, after any forwards.
  using Reply = std::function<void(GiopReply *reply, const std::string &error, std::shared_ptr<Endpoint> at)>;

  void submit(std::function<void()> run, std::function<void()> done) {
    // Needs no atomic counter, since jobs are queued only from run() and from done functions, all
    // on the sweeping thread.
    pending_++;
    g_thread_pool_push(pool_, new Job{std::move(run), std::move(done)}, nullptr);
  }

  static GBytes *resolve_request(guint32 id, const Endpoint &at, const CosName &name) {
    return naming_resolve_request(id, at.target.key._buffer, at.target.key._length, name, at.target.version);
  }

  // The object a NO_EXCEPTION reply returns, or NULL with *why set.
  static GBytes *reply_object(GiopReply *reply, std::string *why) {
    GError *error = nullptr;
    GBytes *obj = giop_reply_object(reply->body, &error);
    if (!obj) {
      *why = error->message;
      g_error_free(error);
    }
    return obj;
  }

  // One call: the request to the endpoint, on a worker; on the sweeping
  // thread, the reply read up to its status. A LOCATION_FORWARD sends the
  // same request to the forward reference; an exception is an error. The
  // reply handed to done is one of NO_EXCEPTION status.
  void call(std::shared_ptr<Endpoint> at, Request make, Reply done, int forwards = 0) {
    // Each request has its own id, a forwarded one too, and the reply is parsed against it.
    guint32 id = ++request_id_;
    GBytes *request = make(id, *at);
    // The two closures are separate copies, so the worker leaves its outcome in shared holders.
    // done reads them only after the job has come through the queue, when the worker no longer
    // writes.
    auto reply = std::make_shared<GBytes *>(nullptr);
    auto error = std::make_shared<std::string>();
    // The done closure holds at, and the job keeps both closures until done has returned, so the
    // endpoint outlives the exchange made with this copy.
    PingTarget t = at->target.target();
    double timeout = o_.timeout;
    submit(
        [=] {
          GError *e = nullptr;
          double rtt;
          if (!giop_exchange(&t, request, timeout, kMaxReplyBody, reply.get(), &rtt, &e)) {
            *error = e->message;
            g_error_free(e);
          }
        },
        [=, this] {
          g_bytes_unref(request);
          // The callback runs inside this call and the reply is released right after it, so a
          // callback must copy or decode whatever it wants to keep.
          handle_reply(at, make, done, forwards, id, *reply, *error);
          if (*reply) g_bytes_unref(*reply);
        });
  }

  void handle_reply(std::shared_ptr<Endpoint> at, Request make, Reply done, int forwards, guint32 id, GBytes *reply,
                    std::string error) {
    if (!reply) return done(nullptr, at->target.where + ": " + error, at);
    GiopReply r;
    GError *e = nullptr;
    if (!giop_reply_parse(reply, id, &r, &e)) {
      std::string why = at->target.where + ": " + e->message;
      g_error_free(e);
      return done(nullptr, why, at);
    }
    if (r.status == GIOP_REPLY_LOCATION_FORWARD || r.status == GIOP_REPLY_LOCATION_FORWARD_PERM) {
      std::string why;
      GBytes *fwd = giop_reply_object(r.body, &e);
      if (!fwd) {
        why = e->message;
        g_error_free(e);
      }
      std::shared_ptr<Endpoint> next;
      if (fwd) {
        auto ref = decode(fwd, &why);
        g_bytes_unref(fwd);
        if (ref) next = endpoint_of(ref, &why);
      }
      // forwards counts those already followed. The requests numbered 0 to 3 may each be forwarded
      // once more; a forward in answer to number 4 fails the call, after five requests in all.
      if (next && forwards >= kMaxForwards) why = "forwarded more than " + std::to_string(kMaxForwards) + " times";
      if (!next || forwards >= kMaxForwards)
        return done(nullptr, at->target.where + ": " + giop_reply_status_name(r.status) + ": " + why, at);
      // make builds the request anew, because the object key and the GIOP version are those of the
      // new endpoint.
      return call(next, make, done, forwards + 1);
    }
    if (r.status == GIOP_REPLY_USER_EXCEPTION || r.status == GIOP_REPLY_SYSTEM_EXCEPTION) {
      std::string what = r.status == GIOP_REPLY_USER_EXCEPTION ? naming_exception_text(r.body, r.exception, r.detail)
                                                               : r.detail;
      return done(nullptr, std::string(giop_reply_status_name(r.status)) + " " + what, at);
    }
    // Whatever status is left, such as a demand for another addressing mode, ends the call as an
    // error.
    if (r.status != GIOP_REPLY_NO_EXCEPTION)
      return done(nullptr, std::string("the service answered ") + giop_reply_status_name(r.status), at);
    done(&r, "", at);
  }

  // Lists the context; its bindings are named prefix/NAME.
  void list(std::shared_ptr<Endpoint> ctx, CosName prefix, guint depth) {
    call(ctx,
         [](guint32 id, const Endpoint &at) {
           return naming_list_request(id, at.target.key._buffer, at.target.key._length, kChunk, at.target.version);
         },
         [this, prefix, depth](GiopReply *reply, const std::string &error, std::shared_ptr<Endpoint> at) {
           std::string where = prefix.empty() ? "the naming context" : cos_name_display(prefix);
           if (!reply) return list_failed(where, error);
           GError *e = nullptr;
           std::vector<NamingBinding> bindings;
           GBytes *iterator = nullptr;
           if (!naming_list_parse(reply->body, kChunk, &bindings, &iterator, &e)) {
             list_failed(where, e->message);
             g_error_free(e);
             return;
           }
           // Resolves go to the endpoint that answered the list, so a forwarded context is not
           // forwarded again for each of its bindings.
           take(at, prefix, depth, bindings);
           if (iterator) {
             std::string why;
             auto ref = decode(iterator, &why);
             g_bytes_unref(iterator);
             auto it = ref ? endpoint_of(ref, &why) : nullptr;
             if (!it) return list_failed(where, "the binding iterator: " + why);
             // Comes after take, which may just have reached the limit on bindings; drain then
             // goes straight to destroy.
             drain(it, at, prefix, depth);
           }
         });
  }

  void list_failed(const std::string &where, const std::string &why) { result_.errors.push_back(where + ": " + why); }

  // next_n on the iterator until it has no more, or the sweep has its
  // fill; then destroy.
  void drain(std::shared_ptr<Endpoint> it, std::shared_ptr<Endpoint> ctx, CosName prefix, guint depth) {
    // Tested before every next_n, as bindings of other contexts may have used up the limit since
    // the last one.
    if (result_.capped) return destroy(it);
    call(it,
         [](guint32 id, const Endpoint &at) {
           return naming_next_n_request(id, at.target.key._buffer, at.target.key._length, kChunk, at.target.version);
         },
         [this, it, ctx, prefix, depth](GiopReply *reply, const std::string &error, std::shared_ptr<Endpoint>) {
           std::string where = prefix.empty() ? "the naming context" : cos_name_display(prefix);
           if (!reply) return list_failed(where, "next_n: " + error);
           GError *e = nullptr;
           std::vector<NamingBinding> bindings;
           bool more = false;
           if (!naming_next_n_parse(reply->body, kChunk, &more, &bindings, &e)) {
             list_failed(where, std::string("next_n: ") + e->message);
             g_error_free(e);
             // The service did answer, so the iterator is still released there, though its reply
             // did not parse.
             return destroy(it);
           }
           take(ctx, prefix, depth, bindings);
           // A reply that promises more but brings no binding ends the listing, or a service could
           // keep the sweep asking for ever.
           if (more && !bindings.empty())
             drain(it, ctx, prefix, depth);
           else
             destroy(it);
         });
  }

  void destroy(std::shared_ptr<Endpoint> it) {
    // The outcome is ignored: the bindings already taken stand whether or not the service releases
    // its iterator.
    call(it,
         [](guint32 id, const Endpoint &at) {
           return naming_destroy_request(id, at.target.key._buffer, at.target.key._length, at.target.version);
         },
         [](GiopReply *, const std::string &, std::shared_ptr<Endpoint>) {});
  }

  // A row for each binding, and its resolve.
  void take(std::shared_ptr<Endpoint> ctx, const CosName &prefix, guint depth, std::vector<NamingBinding> &bindings) {
    for (NamingBinding &b : bindings) {
      // The limit covers the whole sweep, not one context. With 250 and chunks of 100, the third
      // chunk adds 50 rows and its next binding sets capped; exactly 250 bindings in all leave it
      // unset.
      if (result_.rows.size() >= o_.max_bindings) {
        result_.capped = true;
        return;
      }
      CosName full = prefix;
      full.insert(full.end(), b.name.begin(), b.name.end());
      // The callback keeps the index, not a pointer, because the vector may move its rows as it
      // grows.
      gsize row = result_.rows.size();
      result_.rows.emplace_back();
      result_.rows[row].name = cos_name_display(full);
      result_.rows[row].context = b.context;
      current_ = result_.rows[row].name;
      // The service is asked for the name relative to ctx; the full name serves the row and the
      // listing below it.
      CosName relative = b.name;
      call(ctx, [relative](guint32 id, const Endpoint &at) { return resolve_request(id, at, relative); },
           [this, row, full, depth](GiopReply *reply, const std::string &error, std::shared_ptr<Endpoint>) {
             resolved(row, full, depth, reply, error);
           });
    }
  }

  void resolved(gsize row, const CosName &full, guint depth, GiopReply *reply, const std::string &error) {
    // Stays valid to the end of the method, since locate and list only queue jobs and add no row
    // here.
    BindingRow &r = result_.rows[row];
    std::string why = error;
    GBytes *obj = reply ? reply_object(reply, &why) : nullptr;
    std::shared_ptr<DecodedRef> ref;
    if (obj) {
      ref = decode(obj, &why);
      gsize len;
      auto *data = static_cast<const guint8 *>(g_bytes_get_data(obj, &len));
      // The octets are checked even when they did not decode, so an unresolved row can still carry
      // findings.
      r.findings = check_octets(data, len);
      g_bytes_unref(obj);
    }
    // One test for three failures, no reply, no object in it, or octets that do not decode; why
    // holds the message of the one that happened.
    if (!ref) {
      r.answer = BindingRow::kUnresolved;
      r.detail = "resolve: " + why;
      return;
    }
    r.type_id = text_escape(ref->type_id.c_str());
    // A nil reference has no profiles to walk, and a profile that yields no address information is
    // passed over.
    for (GSList *l = ref->nil ? nullptr : ref->obj->profile_list; l; l = l->next) {
      GIOP_VersionIndex v;
      const char *proto, *host, *service;
      gboolean ssl;
      char port_buf[8];
      if (!IOP_profile_get_info(ref->obj, l->data, &v, &proto, &host, &service, &ssl, port_buf)) continue;
      // For a UNIX profile service is the socket's path; otherwise it is the port as decimal text.
      r.addresses.push_back(g_strcmp0(proto, "UNIX") == 0
                                ? "unix:" + text_escape(service)
                                : ior::view::address_text(text_escape(host), guint16(atoi(service))));
    }
    auto e = endpoint_of(ref, &why);
    if (!e) {
      r.answer = BindingRow::kNoAnswer;
      r.detail = why;
      return;
    }
    // Contexts are located as objects are, and the listing of a context does not wait for the
    // answer.
    locate(row, e);
    if (!r.context) return;
    // depth is that of the context holding this binding, 0 for the root. With a max_depth of 1, a
    // context bound in the root passes, as 0 + 1 is not more than 1, while one bound inside that
    // context makes 2 and is not listed.
    if (!visited_.insert(identity(*e)).second)
      r.note = "listed already";
    else if (depth + 1 > o_.max_depth)
      r.note = "not listed: deeper than --depth " + std::to_string(o_.max_depth);
    else
      list(e, full, depth + 1);
  }

  void locate(gsize row, std::shared_ptr<Endpoint> e) {
    auto result = std::make_shared<PingResult>();
    auto error = std::make_shared<std::string>();
    auto ok = std::make_shared<bool>(false);
    PingTarget t = e->target.target();
    double timeout = o_.timeout;
    submit(
        [=] {
          GError *err = nullptr;
          *ok = ior_ping(&t, timeout, result.get(), &err);
          if (!*ok) {
            *error = err->message;
            g_error_free(err);
          }
        },
        [=, this] {
          // Looked up again by index, as rows may have been added while the request was out.
          BindingRow &r = result_.rows[row];
          if (!*ok) {
            r.answer = BindingRow::kNoAnswer;
            r.detail = e->target.where + ": " + *error;
            return;
          }
          guint32 s = result->reply.status;
          r.status = giop_locate_status_name(s);
          r.detail = result->reply.exception;
          r.round_trip_ms = result->round_trip_ms;
          // Any other status, a system exception for one, counts as no answer, though the row
          // keeps the status name and the round trip.
          r.answer = s == LOCATE_OBJECT_HERE ? BindingRow::kHere
                     : s == LOCATE_OBJECT_FORWARD || s == LOCATE_OBJECT_FORWARD_PERM ? BindingRow::kForwarded
                     : s == LOCATE_UNKNOWN_OBJECT ? BindingRow::kUnknown
                                                  : BindingRow::kNoAnswer;
          // The forward is not followed: its address, or why it cannot be used, replaces the
          // detail set above.
          if (result->reply.forward) {
            std::string why;
            auto ref = decode(result->reply.forward, &why);
            RefTarget to;
            r.detail = ref && ref_target(*ref, &to, &why) ? "forwarded to " + to.where : "forward: " + why;
            g_bytes_unref(result->reply.forward);
          }
        });
  }

  void progress() {
    if (!ior::progress_wanted()) return;
    gsize done = 0;
    // A binding counts as done once its answer is set: at once when it cannot be resolved or has
    // no usable address, otherwise when its locate request is over.
    for (const BindingRow &r : result_.rows) done += r.answer != BindingRow::kNotAsked;
    ior::report_progress(std::to_string(done) + " of " + std::to_string(result_.rows.size()) + " bindings  " +
                         current_);
  }

  SweepOptions o_;
  GThreadPool *pool_;
  GAsyncQueue *done_;
  // Jobs queued and not yet popped from done_.
  gsize pending_ = 0;
  guint32 request_id_ = 0;
  std::set<std::string> visited_;
  std::string current_;
  SweepResult result_;
};

}  // namespace

const char *binding_answer_name(BindingRow::Answer a) {
  switch (a) {
    case BindingRow::kHere:
      return "here";
    case BindingRow::kForwarded:
      return "forwarded";
    case BindingRow::kUnknown:
      return "unknown";
    case BindingRow::kNoAnswer:
      return "no answer";
    case BindingRow::kUnresolved:
      return "unresolved";
    case BindingRow::kNotAsked:
      break;
  }
  return "not asked";
}

SweepResult names_sweep(std::shared_ptr<DecodedRef> root, const std::string &root_name, const SweepOptions &o) {
  // run returns once no job is pending, and the destructor then waits for the pool's threads, so
  // no worker outlives this call.
  Sweep s(o);
  return s.run(std::move(root), root_name);
}
