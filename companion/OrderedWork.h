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

  // At most `workers` threads, started as items come: a run over one file starts one thread,
  // since starting a thread per processor costs more than analysing a small file.
  static void Run(const Steps& steps, unsigned workers, std::size_t window,
                  std::chrono::milliseconds tick) {
    OrderedWork run(steps, workers);
    run.Deliver(window, tick);
    {
      std::lock_guard lock(run.mutex_);
      run.finished_ = true;
    }
    run.queued_.notify_all();
    for (std::thread& thread : run.threads_) thread.join();
  }

 private:
  OrderedWork(const Steps& steps, unsigned workers) : steps_(steps), workers_(workers) {
    threads_.reserve(workers);
  }

  // Starts workers until there is one for each item in flight, up to the limit.
  void StartWorkers(std::size_t inFlight) {
    while (threads_.size() < workers_ && threads_.size() < inFlight) {
      threads_.emplace_back([this] { Serve(); });
    }
  }

  // The caller's side: keeps the window full, hands results on in order. It is woken only when
  // the result it waits for arrives, and then takes every result ready after it at once: waking
  // for each result would cost more than many analyses.
  void Deliver(std::size_t window, std::chrono::milliseconds tick) {
    std::size_t taken = 0;      // items taken from the source
    std::size_t delivered = 0;  // results handed on
    bool exhausted = false;
    std::vector<std::pair<std::size_t, Item>> batch;
    std::vector<Result> ready;
    for (;;) {
      while (!exhausted && taken + batch.size() - delivered < window) {
        std::optional<Item> item = steps_.next();
        if (!item) {
          exhausted = true;
          break;
        }
        batch.emplace_back(taken + batch.size(), std::move(*item));
      }
      if (!batch.empty()) {
        {
          std::lock_guard lock(mutex_);
          for (auto& job : batch) pending_.push_back(std::move(job));
        }
        taken += batch.size();
        StartWorkers(taken - delivered);
        if (batch.size() == 1) {
          queued_.notify_one();
        } else {
          queued_.notify_all();
        }
        batch.clear();
      }
      if (taken == delivered) return;
      {
        std::unique_lock lock(mutex_);
        awaited_ = delivered;
        if (!done_.wait_for(lock, tick, [&] { return results_.count(delivered) != 0; })) {
          lock.unlock();
          if (steps_.idle) steps_.idle();
          continue;
        }
        for (auto found = results_.begin(); found != results_.end() && found->first == delivered;
             found = results_.erase(found)) {
          ready.push_back(std::move(found->second));
          ++delivered;
        }
      }
      for (Result& result : ready) steps_.take(result);
      ready.clear();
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
      bool awaited;
      {
        std::lock_guard lock(mutex_);
        results_.emplace(job.first, std::move(result));
        awaited = job.first == awaited_;
      }
      if (awaited) done_.notify_one();
    }
  }

  const Steps& steps_;
  const unsigned workers_;
  std::vector<std::thread> threads_;  // started and joined by the caller's thread only
  std::mutex mutex_;
  std::condition_variable queued_;  // an item waits, or the run is over
  std::condition_variable done_;    // a result has been filed
  std::deque<std::pair<std::size_t, Item>> pending_;
  std::map<std::size_t, Result> results_;
  std::size_t awaited_ = 0;  // the number of the result the caller waits for
  bool finished_ = false;
};
