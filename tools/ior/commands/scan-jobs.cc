#include "commands/scan-jobs.h"

#include <condition_variable>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "common/output.h"
#include "common/report.h"

namespace {

// The octets of outcomes an input keeps before its turn, at most (one
// outcome more than that when a single one is larger).
constexpr gsize kHeld = 4 * 1024 * 1024;
// Outcomes are handed over in batches of this many octets, or fewer when
// the input waits for more, or at its end.
constexpr gsize kBatch = 64 * 1024;

struct Outcome {
  enum class Kind : guint8 { kFound, kCut, kRefused, kDone, kDiagnostic } kind;
  ScanFind find;  // a cut or refused one: label and text (the message); a diagnostic: text
  gsize cost() const { return sizeof(Outcome) + find.key.size() + find.text.size() + find.label.size(); }
};

struct Shared;

// An input being scanned, and what it has to write.
class Job : public ScanSink, public ior::ReportSink {
 public:
  explicit Job(Shared *s) : s_(s) {}

  void found(ScanFind &&find) override { keep({Outcome::Kind::kFound, std::move(find)}); }
  void cut(const std::string &label, const std::string &message) override {
    keep({Outcome::Kind::kCut, {"", false, message, label}});
  }
  void refused(const std::string &label, const std::string &message) override {
    keep({Outcome::Kind::kRefused, {"", false, message, label}});
  }
  void input_done() override { keep({Outcome::Kind::kDone, {}}); }
  void flush() override;
  void line(std::string text) override { keep({Outcome::Kind::kDiagnostic, {"", false, std::move(text), ""}}); }
  void progress(std::string_view text) override;

  // Under the lock.
  std::vector<Outcome> outcomes;
  gsize held = 0;
  bool finished = false, unreadable = false;
  bool progress_new = false;
  std::string progress_line;

 private:
  void keep(Outcome &&o);
  Shared *s_;
  std::vector<Outcome> batch_;  // not yet handed over
  gsize batch_cost_ = 0;
};

struct Shared {
  std::mutex lock;
  std::condition_variable to_write;  // the first job has something to write, or all are done
  std::condition_variable room;      // a job's outcomes were taken
  std::deque<std::unique_ptr<Job>> jobs;  // in the order of their inputs
  const std::function<ScanWork()> *next;
  unsigned running = 0;
  bool stop = false;

  bool first(const Job *j) const { return !jobs.empty() && jobs.front().get() == j; }
};

void Job::keep(Outcome &&o) {
  batch_cost_ += o.cost();
  batch_.push_back(std::move(o));
  if (batch_cost_ >= kBatch) flush();
}

void Job::flush() {
  if (batch_.empty()) return;
  std::unique_lock<std::mutex> hold(s_->lock);
  if (s_->stop) {
    batch_.clear();
    batch_cost_ = 0;
    return;
  }
  held += batch_cost_;
  if (outcomes.empty())
    outcomes.swap(batch_);
  else
    std::move(batch_.begin(), batch_.end(), std::back_inserter(outcomes));
  batch_.clear();
  batch_cost_ = 0;
  if (s_->first(this)) s_->to_write.notify_one();
  s_->room.wait(hold, [&] { return held <= kHeld || s_->stop; });
}

void Job::progress(std::string_view text) {
  std::lock_guard<std::mutex> hold(s_->lock);
  progress_line.assign(text);
  progress_new = true;
  if (s_->first(this)) s_->to_write.notify_one();
}

void worker(Shared &s) {
  for (;;) {
    ScanWork work;
    Job *job;
    {
      std::lock_guard<std::mutex> hold(s.lock);
      if (!s.stop) work = (*s.next)();
      if (!work) break;
      s.jobs.push_back(std::make_unique<Job>(&s));
      job = s.jobs.back().get();
    }
    ior::set_thread_sink(job);
    bool unreadable = work(*job);
    ior::set_thread_sink(nullptr);
    job->flush();
    std::lock_guard<std::mutex> hold(s.lock);
    job->unreadable = unreadable;
    job->finished = true;
    if (s.first(job)) s.to_write.notify_one();
  }
  std::lock_guard<std::mutex> hold(s.lock);
  s.running--;
  s.to_write.notify_one();
}

// A job's outcomes written, as the scan would have written them itself.
void write(std::vector<Outcome> &outcomes, ScanOutput &out) {
  for (Outcome &o : outcomes) switch (o.kind) {
      case Outcome::Kind::kFound:
        out.found(std::move(o.find));
        break;
      case Outcome::Kind::kCut:
        out.cut(o.find.label, o.find.text);
        break;
      case Outcome::Kind::kRefused:
        out.refused(o.find.label, o.find.text);
        break;
      case Outcome::Kind::kDone:
        out.input_done();
        break;
      case Outcome::Kind::kDiagnostic:
        ior::report_line(o.find.text);
        break;
    }
}

}  // namespace

bool scan_in_jobs(unsigned jobs, const std::function<ScanWork()> &next, ScanOutput &out) {
  bool unreadable = false;
  if (jobs <= 1) {
    // Once a write has failed, the rest of the output would be lost too.
    while (!ior::output_failed()) {
      ScanWork work = next();
      if (!work) break;
      unreadable = work(out) || unreadable;
    }
    return unreadable;
  }
  Shared s;
  s.next = &next;
  s.running = jobs;
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < jobs; i++) threads.emplace_back(worker, std::ref(s));
  std::vector<Outcome> batch;
  for (;;) {
    std::unique_lock<std::mutex> hold(s.lock);
    s.to_write.wait(hold, [&] {
      if (s.jobs.empty()) return s.running == 0;
      const Job &j = *s.jobs.front();
      return !j.outcomes.empty() || j.finished || j.progress_new;
    });
    if (s.jobs.empty()) break;
    Job &j = *s.jobs.front();
    batch.clear();
    batch.swap(j.outcomes);
    j.held = 0;
    bool finished = j.finished;
    std::string progress;
    bool progress_new = std::exchange(j.progress_new, false);
    if (progress_new) progress = std::move(j.progress_line);
    if (finished) {
      unreadable = unreadable || j.unreadable;
      s.jobs.pop_front();
    }
    s.room.notify_all();
    hold.unlock();
    write(batch, out);
    if (progress_new) ior::report_progress(progress);
    if (ior::output_failed()) {
      // The rest would be lost too: the jobs running finish, writing
      // nothing, and no more are begun.
      hold.lock();
      s.stop = true;
      s.room.notify_all();
      break;
    }
  }
  for (std::thread &t : threads) t.join();
  return unreadable;
}
