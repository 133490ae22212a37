#include "net/naming-sweep.h"

#include <deque>
#include <map>
#include <memory>
#include <set>

#include "common/report.h"
#include "common/text-escape.h"
#include "net/naming-call.h"
#include "net/naming.h"

namespace {

constexpr guint32 kChunk = 100;

// Somewhere to send a call: the addresses of one reference, and whether
// the network handed it out (then the reach policy picks among them).
struct Place {
  std::vector<NamingTarget> targets;
  bool from_network = true;
  const std::string &where() const { return targets.front().where; }
};
using Endpoint = std::shared_ptr<const Place>;

// How a call ended, when no reply to read on came.
struct Failure {
  std::string error;
  bool refused = false;      // the reach policy allowed no address
  bool not_reached = false;  // never made: the deadline passed, or its address was given up
  bool late = false;         // not reached for the deadline
  bool not_context = false;  // the object does not have the operation
};

// Work for a worker thread (run), and what to do with its outcome on the
// sweeping thread (done). Locates go first, then resolves, then lists, so
// that a resolved reference waits little for its locate and few are held
// at a time; in order of submission within each.
struct Job {
  enum Kind { kList, kResolve, kLocate };
  Kind kind;
  guint64 order;
  std::function<void()> run, done;
};

gint job_order(gconstpointer a, gconstpointer b, gpointer) {
  auto *x = static_cast<const Job *>(a), *y = static_cast<const Job *>(b);
  if (x->kind != y->kind) return x->kind > y->kind ? -1 : 1;
  return x->order < y->order ? -1 : x->order > y->order ? 1 : 0;
}

std::string identity(const Place &p) {
  return p.where() + "/" + hex_string(p.targets.front().key.data(), p.targets.front().key.size());
}

std::string seconds_text(double s) {
  char buf[32];
  g_snprintf(buf, sizeof buf, "%g s", s);
  return buf;
}

std::string calls_text(gsize n) { return std::to_string(n) + (n == 1 ? " call" : " calls"); }

class Sweep {
 public:
  Sweep(const SweepOptions &o, const TargetsFn &targets, const SweepEmit &emit)
      : o_(o), targets_(targets), emit_(emit) {
    g_mutex_init(&mutex_);
    deadline_ = g_get_monotonic_time() + gint64(o.deadline * G_USEC_PER_SEC);
    done_ = g_async_queue_new();
    pool_ = g_thread_pool_new(
        [](gpointer data, gpointer self) {
          auto *job = static_cast<Job *>(data);
          job->run();
          g_async_queue_push(static_cast<Sweep *>(self)->done_, job);
        },
        this, gint(o.jobs), FALSE, nullptr);
    g_thread_pool_set_sort_function(pool_, job_order, nullptr);
  }
  ~Sweep() {
    g_thread_pool_free(pool_, FALSE, TRUE);
    g_async_queue_unref(done_);
    g_mutex_clear(&mutex_);
  }

  SweepEnd run(const std::vector<NamingTarget> &root, const CosName &root_name) {
    auto place = std::make_shared<Place>();
    place->targets = root;
    place->from_network = false;
    if (root.empty()) {
      end_.errors.push_back("no address to call");
      return std::move(end_);
    }
    gint64 by = MIN(deadline_, g_get_monotonic_time() + gint64(o_.timeout * G_USEC_PER_SEC));
    refuse_ = naming_refused_kinds(naming_target_kinds(root.front(), by), o_.allow_local);
    if (root_name.empty()) {
      visited_.insert(identity(*place));
      list(place, {}, 0);
    } else {
      std::string label = cos_name_display(root_name);
      call(Job::kResolve, place, resolve_request(root_name),
           [this, label](const GiopReply *reply, const Failure &f, Endpoint) {
             std::string why = f.error;
             GBytes *obj = reply ? naming_reply_object(*reply, &why) : nullptr;
             Endpoint ctx = obj ? endpoint_of(obj, &why) : nullptr;
             if (obj) g_bytes_unref(obj);
             if (!ctx) return end_.errors.push_back(label + ": " + why);
             visited_.insert(identity(*ctx));
             list(ctx, {}, 0);
           });
    }
    while (pending_) {
      auto *job = static_cast<Job *>(g_async_queue_pop(done_));
      pending_--;
      job->done();
      delete job;
      progress();
    }
    ior::report_progress("");
    for (const auto &[where, n] : skipped_)
      end_.errors.push_back(where + ": given up after " + std::to_string(o_.give_up_after) + " timeouts in a row; " +
                            calls_text(n) + " not made");
    if (late_)
      end_.errors.push_back("the --deadline of " + seconds_text(o_.deadline) + " passed; " + calls_text(late_) +
                            " not made");
    return std::move(end_);
  }

 private:
  // The call's request for the target chosen, with its id.
  using Make = std::function<GBytes *(guint32 id, const NamingTarget &to)>;
  // The reply (NULL when the call failed, then the failure says why) and
  // the endpoint that answered, after any forwards. A reply handed on is
  // one of NO_EXCEPTION status.
  using Reply = std::function<void(const GiopReply *reply, const Failure &failure, Endpoint at)>;

  static Make resolve_request(const CosName &name) {
    return [name](guint32 id, const NamingTarget &t) {
      return naming_resolve_request(id, t.key.data(), t.key.size(), name, t.version);
    };
  }

  Endpoint endpoint_of(GBytes *reference, std::string *why) {
    auto p = std::make_shared<Place>();
    p->targets = targets_(reference, why);
    if (p->targets.empty()) return nullptr;
    return p;
  }

  void submit(Job::Kind kind, std::function<void()> run, std::function<void()> done) {
    pending_++;
    g_thread_pool_push(pool_, new Job{kind, ++order_, std::move(run), std::move(done)}, nullptr);
  }

  // Whether a call to the place is still to be made; on a worker thread.
  bool go_ahead(const Place &p, Failure *f) {
    if (g_get_monotonic_time() >= deadline_) {
      f->not_reached = f->late = true;
      f->error = "not reached: the --deadline of " + seconds_text(o_.deadline) + " passed";
      return false;
    }
    g_mutex_lock(&mutex_);
    bool given_up = given_up_.count(p.where()) > 0;
    g_mutex_unlock(&mutex_);
    if (given_up) {
      f->not_reached = true;
      f->error = "not reached: " + p.where() + " was given up after " + std::to_string(o_.give_up_after) +
                 " timeouts in a row";
    }
    return !given_up;
  }

  // After a call to the place, on the sweeping thread: a call not made is
  // counted, a timeout too, and enough of them in a row give it up.
  void account(const Place &p, const Failure *f, bool timed_out) {
    const std::string &where = p.where();
    if (f && f->not_reached) {
      if (f->late)
        late_++;
      else
        skipped_[where]++;
      return;
    }
    guint &row = timeouts_[where];
    row = timed_out ? row + 1 : 0;
    if (row == o_.give_up_after) {
      g_mutex_lock(&mutex_);
      given_up_.insert(where);
      g_mutex_unlock(&mutex_);
    }
  }

  // One call: the request to the endpoint, on a worker; on the sweeping
  // thread, the reply read up to its status. A forward sends the same
  // request to the forward reference's addresses.
  void call(Job::Kind kind, Endpoint at, Make make, Reply done, int forwards = 0) {
    guint32 id = ++request_id_;
    auto x = std::make_shared<NamingExchange>();
    auto f = std::make_shared<Failure>();
    double timeout = o_.timeout;
    gint64 deadline = deadline_;
    guint refuse = at->from_network ? refuse_ : 0;
    submit(
        kind,
        [=, this] {
          if (!go_ahead(*at, f.get())) return;
          naming_exchange(
              at->targets, refuse, [&](const NamingTarget &t) { return make(id, t); }, deadline, timeout, x.get());
        },
        [=, this] {
          if (f->not_reached) {
            account(*at, f.get(), false);
            return done(nullptr, *f, at);
          }
          account(*at, nullptr, x->timed_out);
          if (!x->reply) {
            f->error = x->error;
            f->refused = x->refused;
            return done(nullptr, *f, at);
          }
          NamingAnswer a;
          naming_answer_read(x->reply, id, &a);
          if (a.kind == NamingAnswer::kReply) return done(&a.reply, *f, at);
          if (a.kind == NamingAnswer::kFailed) {
            f->error = a.exception ? a.error : x->where + ": " + a.error;
            f->not_context = a.not_context;
            return done(nullptr, *f, at);
          }
          std::string why;
          Endpoint next = endpoint_of(a.forward, &why);
          if (next && forwards >= kNamingMaxForwards)
            why = "forwarded more than " + std::to_string(kNamingMaxForwards) + " times";
          if (!next || forwards >= kNamingMaxForwards) {
            f->error = x->where + ": " + giop_reply_status_name(a.reply.status) + ": " + why;
            return done(nullptr, *f, at);
          }
          call(kind, next, make, done, forwards + 1);
        });
  }

  static std::string context_name(const CosName &prefix) {
    return prefix.empty() ? "the naming context" : cos_name_display(prefix);
  }

  // Lists the context; its bindings are named prefix/NAME.
  void list(Endpoint ctx, CosName prefix, guint depth) {
    call(
        Job::kList, ctx,
        [](guint32 id, const NamingTarget &t) {
          return naming_list_request(id, t.key.data(), t.key.size(), kChunk, t.version);
        },
        [this, prefix, depth](const GiopReply *reply, const Failure &f, Endpoint at) {
          if (!reply) return list_failed(prefix, f);
          GError *e = nullptr;
          std::vector<NamingBinding> bindings;
          GBytes *iterator = nullptr;
          if (!naming_list_parse(reply->body, kChunk, &bindings, &iterator, &e)) {
            list_failed(prefix, Failure{e->message});
            g_error_free(e);
            return;
          }
          take(at, prefix, depth, bindings);
          if (iterator) {
            std::string why;
            Endpoint it = endpoint_of(iterator, &why);
            g_bytes_unref(iterator);
            if (!it) return list_failed(prefix, Failure{"the binding iterator: " + why});
            drain(it, at, prefix, depth);
          }
        });
  }

  void list_failed(const CosName &prefix, const Failure &f) {
    // An object that is not a context, at the top: the whole message.
    if (prefix.empty() && f.not_context) return end_.errors.push_back(f.error);
    std::string line = context_name(prefix) + ": " + (f.refused ? "not listed: " : "") + f.error;
    (f.refused ? end_.notes : end_.errors).push_back(line);
  }

  // next_n on the iterator until it has no more, or the sweep has its
  // fill; then destroy.
  void drain(Endpoint it, Endpoint ctx, CosName prefix, guint depth) {
    if (end_.capped) return destroy(it);
    call(
        Job::kList, it,
        [](guint32 id, const NamingTarget &t) {
          return naming_next_n_request(id, t.key.data(), t.key.size(), kChunk, t.version);
        },
        [this, it, ctx, prefix, depth](const GiopReply *reply, const Failure &f, Endpoint) {
          if (!reply) {
            Failure g = f;
            g.error = "next_n: " + f.error;
            return list_failed(prefix, g);
          }
          GError *e = nullptr;
          std::vector<NamingBinding> bindings;
          bool more = false;
          if (!naming_next_n_parse(reply->body, kChunk, &more, &bindings, &e)) {
            list_failed(prefix, Failure{std::string("next_n: ") + e->message});
            g_error_free(e);
            return destroy(it);
          }
          take(ctx, prefix, depth, bindings);
          if (more && !bindings.empty())
            when_room([=, this] { drain(it, ctx, prefix, depth); });
          else
            destroy(it);
        });
  }

  void destroy(Endpoint it) {
    call(
        Job::kList, it,
        [](guint32 id, const NamingTarget &t) {
          return naming_destroy_request(id, t.key.data(), t.key.size(), t.version);
        },
        [](const GiopReply *, const Failure &, Endpoint) {});
  }

  // Each binding's resolve.
  void take(Endpoint ctx, const CosName &prefix, guint depth, std::vector<NamingBinding> &bindings) {
    for (NamingBinding &nb : bindings) {
      if (end_.bindings >= o_.max_bindings) {
        end_.capped = true;
        return;
      }
      end_.bindings++;
      auto b = std::make_shared<SweepBinding>();
      b->name = prefix;
      b->name.insert(b->name.end(), nb.name.begin(), nb.name.end());
      b->context = nb.context;
      waiting_.push_back({ctx, std::move(nb.name), b, depth});
    }
    pump();
  }

  // Resolves go out a window at a time: a binding holds its reference from
  // its resolve to the end of its locate, and no more of them are held than
  // the window.
  void pump() {
    while (!waiting_.empty() && active_ < kWindowPerJob * o_.jobs) {
      Waiting w = std::move(waiting_.front());
      waiting_.pop_front();
      active_++;
      guint depth = w.depth;
      auto b = w.binding;
      call(Job::kResolve, w.ctx, resolve_request(w.name),
           [this, b, depth](const GiopReply *reply, const Failure &f, Endpoint) { resolved(b, depth, reply, f); });
    }
    while (!held_.empty() && waiting_.size() < kBacklog) {
      std::function<void()> list_more = std::move(held_.front());
      held_.pop_front();
      list_more();
    }
  }

  // More bindings are listed only while few wait for their resolve: a
  // service of huge names then holds no more of them at a time than that.
  void when_room(std::function<void()> list_more) {
    if (waiting_.size() < kBacklog)
      list_more();
    else
      held_.push_back(std::move(list_more));
  }

  void finish(const SweepBinding &b) {
    emitted_++;
    emit_(b);
    active_--;
    pump();
  }

  void resolved(std::shared_ptr<SweepBinding> b, guint depth, const GiopReply *reply, const Failure &f) {
    std::string why = f.error;
    if (reply) b->reference = naming_reply_object(*reply, &why);
    if (!b->reference) {
      b->answer = f.not_reached ? SweepBinding::kNotReached : SweepBinding::kUnresolved;
      b->detail = f.not_reached ? why : "resolve: " + why;
      return finish(*b);
    }
    Endpoint e = endpoint_of(b->reference, &why);
    if (!e) {
      b->answer = SweepBinding::kNoAnswer;
      b->detail = why;
      return finish(*b);
    }
    if (b->context) {
      if (!visited_.insert(identity(*e)).second)
        b->note = "listed already";
      else if (depth + 1 > o_.max_depth)
        b->note = "not listed: deeper than --depth " + std::to_string(o_.max_depth);
      else
        when_room([this, e, name = b->name, depth] { list(e, name, depth + 1); });
    }
    locate(b, e);
  }

  void locate(std::shared_ptr<SweepBinding> b, Endpoint e) {
    auto result = std::make_shared<PingResult>();
    auto f = std::make_shared<Failure>();
    auto ok = std::make_shared<bool>(false);
    auto timed_out = std::make_shared<bool>(false);
    double timeout = o_.timeout;
    gint64 deadline = deadline_;
    guint refuse = refuse_;
    submit(
        Job::kLocate,
        [=, this] {
          if (!go_ahead(*e, f.get())) return;
          NamingAttempt a;
          naming_try(
              e->targets, refuse, deadline, timeout,
              [&result](const NamingTarget &, const PingTarget &t, double seconds, GError **error) {
                return ior_ping(&t, seconds, result.get(), error);
              },
              &a);
          *ok = a.ok;
          *timed_out = a.timed_out;
          f->refused = a.refused;
          f->error = a.error;
        },
        [=, this] {
          account(*e, f.get(), *timed_out);
          if (!*ok) {
            b->answer = f->not_reached ? SweepBinding::kNotReached
                        : f->refused   ? SweepBinding::kNotPinged
                                       : SweepBinding::kNoAnswer;
            b->detail = f->error;
            return finish(*b);
          }
          guint32 s = result->reply.status;
          b->status = giop_locate_status_name(s);
          b->detail = result->reply.exception;
          b->round_trip_ms = result->round_trip_ms;
          b->answer = s == LOCATE_OBJECT_HERE                                         ? SweepBinding::kHere
                      : s == LOCATE_OBJECT_FORWARD || s == LOCATE_OBJECT_FORWARD_PERM ? SweepBinding::kForwarded
                      : s == LOCATE_UNKNOWN_OBJECT                                    ? SweepBinding::kUnknown
                                                                                      : SweepBinding::kNoAnswer;
          if (result->reply.forward) {
            std::string why;
            std::vector<NamingTarget> to = targets_(result->reply.forward, &why);
            b->detail = !to.empty() ? "forwarded to " + to.front().where : "forward: " + why;
            g_bytes_unref(result->reply.forward);
          }
          finish(*b);
        });
  }

  void progress() {
    if (!ior::progress_wanted()) return;
    ior::report_progress(std::to_string(emitted_) + " of " + std::to_string(end_.bindings) + " bindings");
  }

  SweepOptions o_;
  const TargetsFn &targets_;
  const SweepEmit &emit_;
  guint refuse_ = 0;  // kinds of address (net/address-kind.h) a reference off the network may not lead to
  gint64 deadline_;
  GThreadPool *pool_;
  GAsyncQueue *done_;
  gsize pending_ = 0, emitted_ = 0;
  // Bindings listed and not resolved yet, and those between their resolve
  // and the end of their locate.
  struct Waiting {
    Endpoint ctx;
    CosName name;  // in the context
    std::shared_ptr<SweepBinding> binding;
    guint depth;
  };
  static constexpr guint kWindowPerJob = 2;
  static constexpr gsize kBacklog = 2 * kChunk;
  std::deque<Waiting> waiting_;
  std::deque<std::function<void()>> held_;  // lists and next_n calls held for room
  gsize active_ = 0;
  guint64 order_ = 0;
  guint32 request_id_ = 0;
  std::set<std::string> visited_;
  std::map<std::string, guint> timeouts_;  // in a row, by address
  std::map<std::string, gsize> skipped_;   // calls not made, by address given up
  gsize late_ = 0;                         // calls not made for the deadline
  GMutex mutex_;                           // guards given_up_, which workers read
  std::set<std::string> given_up_;
  SweepEnd end_;
};

}  // namespace

SweepEnd naming_sweep(const std::vector<NamingTarget> &root, const CosName &root_name, const SweepOptions &o,
                      const TargetsFn &targets, const SweepEmit &emit) {
  Sweep s(o, targets, emit);
  return s.run(root, root_name);
}
