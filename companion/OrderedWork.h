// Work on a stream of items by several threads, with the results taken in the items' order
// whatever finishes first. At most `window` items are taken from the source and not yet handed
// on, so memory stays bounded however long the stream is.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

template <typename Item, typename Result>
class OrderedWork {
 public:
  // `work` runs on the worker threads and must not throw; `next` and `take` run on the caller's
  // thread only, `idle` there too at least every `tick` while it waits for a result.
  struct Steps {
    std::function<std::optional<Item>()> next;
    std::function<Result(const Item&)> work;
    std::function<void(Result&)> take;
    std::function<void()> idle;
  };

  static void Run(const Steps& steps, unsigned workers, std::size_t window,
                  std::chrono::milliseconds tick) {
    OrderedWork run(steps);
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) threads.emplace_back([&run] { run.Serve(); });
    run.Deliver(window, tick);
    {
      std::lock_guard lock(run.mutex_);
      run.finished_ = true;
    }
    run.queued_.notify_all();
    for (std::thread& thread : threads) thread.join();
  }

 private:
  explicit OrderedWork(const Steps& steps) : steps_(steps) {}

  // The caller's side: keeps the window full, hands results on in order.
  void Deliver(std::size_t window, std::chrono::milliseconds tick) {
    std::size_t taken = 0;      // items taken from the source
    std::size_t delivered = 0;  // results handed on
    bool exhausted = false;
    for (;;) {
      while (!exhausted && taken - delivered < window) {
        std::optional<Item> item = steps_.next();
        if (!item) {
          exhausted = true;
          break;
        }
        {
          std::lock_guard lock(mutex_);
          pending_.emplace_back(taken++, std::move(*item));
        }
        queued_.notify_one();
      }
      if (taken == delivered) return;
      std::optional<Result> result;
      {
        std::unique_lock lock(mutex_);
        if (!done_.wait_for(lock, tick, [&] { return results_.count(delivered) != 0; })) {
          lock.unlock();
          if (steps_.idle) steps_.idle();
          continue;
        }
        auto found = results_.find(delivered);
        result.emplace(std::move(found->second));
        results_.erase(found);
      }
      ++delivered;
      steps_.take(*result);
      if (steps_.idle) steps_.idle();
    }
  }

  // A worker: takes the oldest item waiting, works on it, files the result under its number.
  void Serve() {
    for (;;) {
      std::pair<std::size_t, Item> job;
      {
        std::unique_lock lock(mutex_);
        queued_.wait(lock, [&] { return finished_ || !pending_.empty(); });
        if (pending_.empty()) return;
        job = std::move(pending_.front());
        pending_.pop_front();
      }
      Result result = steps_.work(job.second);
      {
        std::lock_guard lock(mutex_);
        results_.emplace(job.first, std::move(result));
      }
      done_.notify_one();
    }
  }

  const Steps& steps_;
  std::mutex mutex_;
  std::condition_variable queued_;  // an item waits, or the run is over
  std::condition_variable done_;    // a result has been filed
  std::deque<std::pair<std::size_t, Item>> pending_;
  std::map<std::size_t, Result> results_;
  bool finished_ = false;
};
