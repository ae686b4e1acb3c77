#include "threads/Threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace JwwGaibu {

namespace {

std::atomic<std::int32_t> FixedCount{0};

// Calls f(); what it throws is returned instead.
template <class F> std::exception_ptr Capture(F&& f) {
  try {
    f();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// Starts up to extra threads, helper i running f(i); fewer when the system refuses more, or has
// no memory for more. The room for them is taken before the first starts: a thread that runs
// must never be dropped unjoined.
template <class F> std::vector<std::thread> StartHelpers(std::int32_t extra, const F& f) {
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(std::max(extra, 0)));
  for (std::int32_t i = 0; i < extra; ++i) {
    try {
      helpers.emplace_back(f, i);
    } catch (const std::system_error&) { // go on with the threads there are
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  return helpers;
}

// A positive decimal number, saturated far above kMaxThreads; 0 for anything else.
std::int32_t ParseCount(std::string_view text) {
  std::int32_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return 0;
    n = std::min(n * 10 + (c - '0'), 1000);
  }
  return n;
}

// The count set with SetThreadCount or PIMORO_THREADS, capped; 0 when none is.
std::int32_t SetCount() {
  if (const std::int32_t fixed = FixedCount.load(std::memory_order_relaxed); fixed > 0)
    return std::min(fixed, kMaxThreads);
  if (const char* env = std::getenv("PIMORO_THREADS"); env != nullptr)
    if (const std::int32_t n = ParseCount(env); n > 0)
      return std::min(n, kMaxThreads);
  return 0;
}

} // namespace

std::int32_t ThreadCount() {
  if (const std::int32_t set = SetCount(); set > 0)
    return set;
  const auto cores = static_cast<std::int32_t>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, kMaxThreads);
}

bool ThreadCountFixed() {
  return SetCount() > 0;
}

std::int32_t ThreadCountFor(std::int64_t items, std::int64_t perThread) {
  if (const std::int32_t set = SetCount(); set > 0)
    return set;
  const std::int64_t wanted = perThread > 0 ? (items + perThread - 1) / perThread : 1;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, 1, ThreadCount()));
}

void SetThreadCount(std::int32_t count) {
  FixedCount.store(std::max(count, 0), std::memory_order_relaxed);
}

namespace {

// The helpers' side of one run: each helper sleeps on a slot of its own, so that whoever makes
// work for one helper wakes exactly one.
class TIdleHelpers {
public:
  // The list of parked helpers has room for all of them from the start: Park runs on a helper,
  // where no memory may be asked for.
  explicit TIdleHelpers(std::int32_t helpers) : Slots_(static_cast<std::size_t>(helpers)) {
    Idle_.reserve(Slots_.size());
  }
  // Parks helper me until it is woken; the lock is held on entry and on return.
  void Park(std::unique_lock<std::mutex>& held, std::int32_t me) {
    TSlot& slot = Slots_[static_cast<std::size_t>(me)];
    slot.Woken = false;
    Idle_.push_back(me);
    slot.Cv.wait(held, [&] { return slot.Woken; });
  }
  // Wakes one parked helper, if there is one; the lock is held.
  bool WakeOne() {
    if (Idle_.empty())
      return false;
    TSlot& slot = Slots_[static_cast<std::size_t>(Idle_.back())];
    Idle_.pop_back();
    slot.Woken = true;
    slot.Cv.notify_one();
    return true;
  }
  void WakeAll() {
    while (WakeOne()) {
    }
  }

private:
  struct TSlot {
    std::condition_variable Cv;
    bool Woken = false;
  };
  std::vector<TSlot> Slots_;
  std::vector<std::int32_t> Idle_;
};

// One run of RunInOrder or RunCheckedInOrder.
//
// Who waits for what, and who touches which slot when. Everything below Lock_ is read and written
// only with Lock_ held; the works, checks and puts themselves run with it released.
// - Taking: a thread (a helper or the caller) takes piece Next_ while Next_ < Released_ + Ahead_,
//   so that at most Ahead_ pieces are between taken and released. Piece k's memory (whatever work
//   fills) belongs to the thread that took k until it marks k finished, then to the one that puts
//   or hands on k, in order, once only.
// - Helpers that find no room park on their own slot (TIdleHelpers). Each release of one piece
//   makes room for one more and wakes one parked helper; when none is parked and the caller is
//   waiting for that very piece to be taken, the caller is woken and takes it.
// - The caller waits on CallerCv_ for one thing at a time, CallerAwaits_: in RunInOrder for
//   piece k to finish (the thread finishing k wakes it), in RunCheckedInOrder for piece k to be
//   taken (the taker wakes it). Nobody else ever waits on CallerCv_.
// - RunInOrder: done(k) runs on the caller once k is finished; its return releases k. While it
//   waits, the caller takes pieces itself only while fewer than Threads_ from k on are taken.
// - RunCheckedInOrder: check(k) runs on the caller once k is taken, in order. put(k) runs once
//   work(k) has finished, check(k) has passed and put(k - 1) has returned. Each of these three
//   events looks, under the lock, whether piece PutNext_ is ready and nobody is putting
//   (Putting_); if so, that thread puts it, and goes on with the next while that one is ready
//   too. So one thread at a time puts, in order: the one that made the piece ready, or the one
//   still putting the pieces before it. The return of put(k) releases k.
// - A failure or a stop sets Stop_ and wakes every sleeper once; no piece is taken, checked or put
//   after it, and the work already running ends on its own. Of several failures the earliest in
//   the order of one thread (work k, check or done k, put k, then k + 1) is kept.
// - Once the last piece is taken, every parked helper is woken and leaves; the caller joins them.
class TOrderedRun {
public:
  using TWork = std::function<void(std::int32_t)>;
  using TCheck = std::function<bool(std::int32_t)>;

  TOrderedRun(std::int32_t threads, std::int32_t count, std::int32_t ahead, const TWork& work,
              const TCheck& check, const TWork* put)
      : Threads_(std::max(1, std::min(threads, count))), Count_(count), Ahead_(std::max(ahead, 1)),
        Work_(work), Check_(check), Put_(put),
        State_(static_cast<std::size_t>(std::max(count, 0)), 0), Idle_(Threads_ - 1) {}

  void Run() {
    std::vector<std::thread> helpers =
        StartHelpers(Threads_ - 1, [this](std::int32_t me) { Help(me); });
    {
      std::unique_lock held(Lock_);
      if (Put_ == nullptr)
        CallDone(held);
      else
        CallChecks(held);
      Idle_.WakeAll(); // after a stop, helpers still parked leave now
    }
    for (std::thread& t : helpers)
      t.join();
    if (Failure_)
      std::rethrow_exception(Failure_);
  }

private:
  static constexpr std::uint8_t kFinished = 1, kChecked = 2;
  enum TStep : std::int64_t { kWork = 0, kCheck = 1, kPut = 2 };

  std::uint8_t& StateOf(std::int32_t k) { return State_[static_cast<std::size_t>(k)]; }
  bool CanTake() const { return !Stop_ && Next_ < Count_ && Next_ < Released_ + Ahead_; }

  void Fail(std::exception_ptr e, std::int32_t k, TStep step) {
    if (const std::int64_t at = std::int64_t{k} * 3 + step; at < FailureAt_) {
      Failure_ = std::move(e);
      FailureAt_ = at;
    }
    Halt();
  }

  void Halt() {
    if (Stop_)
      return;
    Stop_ = true;
    Idle_.WakeAll();
    CallerCv_.notify_one();
  }

  // Takes piece Next_: the caller, waiting for it to be taken, hears of it.
  std::int32_t Take() {
    const std::int32_t k = Next_++;
    if (Next_ == Count_)
      Idle_.WakeAll(); // nothing left to take: the parked helpers leave
    if (Put_ != nullptr && CallerAwaits_ == k)
      CallerCv_.notify_one();
    return k;
  }

  // Runs work(k) with the lock released, then hands piece k on.
  void Work(std::unique_lock<std::mutex>& held, std::int32_t k) {
    held.unlock();
    std::exception_ptr thrown = Capture([&] { Work_(k); });
    held.lock();
    StateOf(k) |= kFinished;
    if (thrown)
      Fail(std::move(thrown), k, kWork);
    if (Put_ == nullptr) {
      if (CallerAwaits_ == k)
        CallerCv_.notify_one();
    } else {
      PutReady(held);
    }
  }

  // One piece more may be taken.
  void Release(std::int32_t through) {
    Released_ = through;
    if (!CanTake() || Idle_.WakeOne())
      return;
    if (Put_ != nullptr && CallerAwaits_ == Next_)
      CallerCv_.notify_one();
  }

  // Puts every piece that is ready, in order.
  void PutReady(std::unique_lock<std::mutex>& held) {
    if (Putting_)
      return; // the thread putting now goes on to this piece itself
    Putting_ = true;
    while (!Stop_ && PutNext_ < Count_ && StateOf(PutNext_) == (kFinished | kChecked)) {
      const std::int32_t k = PutNext_;
      held.unlock();
      std::exception_ptr thrown = Capture([&] { (*Put_)(k); });
      held.lock();
      if (thrown) {
        Fail(std::move(thrown), k, kPut);
        break;
      }
      PutNext_ = k + 1;
      Release(PutNext_);
    }
    Putting_ = false;
  }

  void Help(std::int32_t me) {
    std::unique_lock held(Lock_);
    while (!Stop_ && Next_ < Count_) {
      if (CanTake())
        Work(held, Take());
      else
        Idle_.Park(held, me);
    }
  }

  void Await(std::unique_lock<std::mutex>& held, std::int32_t k) {
    CallerAwaits_ = k;
    CallerCv_.wait(held);
    CallerAwaits_ = -1;
  }

  // Calls the caller's step for k, done(k) or check(k), with the lock released; false once the run
  // has stopped, by a failure or a false from the step.
  bool Step(std::unique_lock<std::mutex>& held, std::int32_t k) {
    held.unlock();
    bool goOn = false;
    std::exception_ptr thrown = Capture([&] { goOn = Check_(k); });
    held.lock();
    if (thrown)
      Fail(std::move(thrown), k, kCheck);
    if (!goOn)
      Halt();
    return !Stop_;
  }

  // RunInOrder: done(k) in order, each once work(k) has returned. The caller works meanwhile, but
  // only while fewer pieces from k on are taken than there are threads: beyond that the helpers
  // keep ahead, and done(k) would wait for the caller's own work to end.
  void CallDone(std::unique_lock<std::mutex>& held) {
    for (std::int32_t k = 0; k < Count_; ++k) {
      while (!(StateOf(k) & kFinished) && !Stop_) {
        if (CanTake() && Next_ - k < Threads_)
          Work(held, Take());
        else
          Await(held, k);
      }
      if (Stop_)
        return;
      if (!Step(held, k)) // a failure while done ran has stopped the run too
        return;
      Release(k + 1);
    }
  }

  // RunCheckedInOrder: check(k) in order, each once k is taken; a piece this thread takes itself
  // is checked before it is worked.
  void CallChecks(std::unique_lock<std::mutex>& held) {
    for (std::int32_t k = 0; k < Count_; ++k) {
      bool mine = false;
      while (k >= Next_ && !Stop_) {
        if (CanTake())
          mine = Take() == k;
        else
          Await(held, k);
      }
      if (Stop_)
        return;
      if (!Step(held, k))
        return;
      StateOf(k) |= kChecked;
      if (mine)
        Work(held, k);
      else
        PutReady(held);
    }
  }

  const std::int32_t Threads_, Count_, Ahead_;
  const TWork& Work_;
  const TCheck& Check_;
  const TWork* const Put_;

  std::mutex Lock_;
  std::int32_t Next_ = 0, Released_ = 0, PutNext_ = 0;
  std::vector<std::uint8_t> State_;
  bool Stop_ = false, Putting_ = false;
  std::exception_ptr Failure_;
  std::int64_t FailureAt_ = INT64_MAX;
  std::condition_variable CallerCv_;
  std::int32_t CallerAwaits_ = -1;
  TIdleHelpers Idle_;
};

} // namespace

void RunParallel(std::int32_t threads, std::int32_t count,
                 const std::function<void(std::int32_t)>& work) {
  std::atomic<std::int32_t> next{0};
  std::exception_ptr failure;
  std::int32_t failedAt = INT32_MAX;
  std::mutex failureLock;
  const auto drain = [&](std::int32_t) {
    for (std::int32_t k; (k = next.fetch_add(1)) < count;) {
      if (std::exception_ptr thrown = Capture([&] { work(k); })) {
        const std::lock_guard<std::mutex> hold(failureLock);
        if (k < failedAt) { // the failure one thread would have met first
          failure = std::move(thrown);
          failedAt = k;
        }
      }
    }
  };
  std::vector<std::thread> helpers = StartHelpers(std::min(threads, count) - 1, drain);
  drain(-1);
  for (std::thread& t : helpers)
    t.join();
  if (failure)
    std::rethrow_exception(failure);
}

void RunInOrder(std::int32_t threads, std::int32_t count, std::int32_t ahead,
                const std::function<void(std::int32_t)>& work,
                const std::function<bool(std::int32_t)>& done) {
  TOrderedRun(threads, count, ahead, work, done, nullptr).Run();
}

void RunCheckedInOrder(std::int32_t threads, std::int32_t count, std::int32_t ahead,
                       const std::function<void(std::int32_t)>& work,
                       const std::function<bool(std::int32_t)>& check,
                       const std::function<void(std::int32_t)>& put) {
  TOrderedRun(threads, count, ahead, work, check, &put).Run();
}

} // namespace JwwGaibu
