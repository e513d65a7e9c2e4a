/*
 * Reads PNG files on worker threads before they are needed, so the thread that draws them can pick
 * up finished, premultiplied pixels. decodeAhead queues a file in the one shared Pool, a worker
 * decodes it, and takeDecoded removes the result and hands it over once. Files are matched by
 * their exact path string. A size and time stamp taken at queueing guards against handing out a
 * picture whose file has changed since.
 */
#include "platform/render/decode_ahead.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform::render {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxHeldBytes = size_t(96) << 20;  // pictures read but not yet drawn
constexpr unsigned kMaxWorkers = 3;                  // the frame thread works meanwhile too

// Identifies a file's state without reading it; a difference in either field counts as a change.
struct Stamp {
    uintmax_t size = 0;
    fs::file_time_type time{};
    bool operator==(const Stamp&) const = default;
};

bool stampOf(const std::string& file, Stamp& s) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    s.size = fs::file_size(file, ec);
    if (ec) return false;
    s.time = fs::last_write_time(file, ec);
    return !ec;
}

// Shared by the queue, the map and the worker, so it outlives its removal from any of them. file
// and stamp don't change once queued, so the worker reads them without the lock; the other fields
// are written under it.
struct Job {
    std::string file;
    Stamp stamp;
    bool done = false;
    bool ok = false;
    Pixels pixels;
};

class Pool {
public:
    // Lets a decode in progress finish and drops those still queued. stop_ is set under the lock
    // so that a worker about to sleep can't miss the wake-up.
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : workers_) t.join();
    }

    void add(const std::string& file) {
        Stamp stamp;
        if (!stampOf(file, stamp)) return;
        std::lock_guard<std::mutex> lock(m_);
        // A 24 MiB file counts as 96 MiB and just fits an empty pool; a larger one is refused.
        // Refusal is silent, and take then returns false.
        if (stop_ || jobs_.count(file) || held_ + stamp.size * 4 > kMaxHeldBytes) return;
        auto job = std::make_shared<Job>();
        job->file = file;
        job->stamp = stamp;
        jobs_.emplace(file, job);
        queue_.push_back(job);
        held_ += stamp.size * 4;  // a guess until the pixels are known
        // hardware_concurrency may return 0 when it can't tell. Workers start one per added file
        // until the limit is reached.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        if (workers_.size() < std::min(kMaxWorkers, cores)) workers_.emplace_back([this] { work(); });
        wake_.notify_one();
    }

    // Waits for the worker if the file is still queued or being read. False means never queued,
    // unreadable or changed since, and leaves out untouched.
    bool take(const std::string& file, Pixels& out) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(m_);
            auto it = jobs_.find(file);
            if (it == jobs_.end()) return false;
            job = it->second;
            // Removed before the wait, so the same path can be queued again at once.
            jobs_.erase(it);
            done_.wait(lock, [&] { return job->done; });
            // The min keeps the unsigned total from wrapping below zero.
            held_ -= std::min(held_, heldBy(*job));
        }
        Stamp now;
        if (!job->ok || !stampOf(file, now) || !(now == job->stamp)) return false;
        out = std::move(job->pixels);
        return true;
    }

private:
    static size_t heldBy(const Job& j) { return j.pixels.rgba.size(); }

    void work() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(m_);
                wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                if (stop_) return;
                job = queue_.front();
                queue_.pop_front();
            }
            // Decoded without the lock, so other workers, add and take can go on meanwhile.
            Pixels px;
            const bool ok = readPngFile(job->file, px, nullptr) == 1;
            if (ok) premultiply(px);
            {
                std::lock_guard<std::mutex> lock(m_);
                held_ -= std::min(held_, job->stamp.size * 4);  // the guess gives way to the pixels
                job->pixels = std::move(px);
                job->ok = ok;
                job->done = true;
                held_ += heldBy(*job);
            }
            // All are woken because takers of different files share this condition, and each
            // checks its own job.
            done_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable wake_, done_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::unordered_map<std::string, std::shared_ptr<Job>> jobs_;
    std::vector<std::thread> workers_;
    size_t held_ = 0;
    bool stop_ = false;
};

Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

void decodeAhead(const std::string& file) {
    // PNG only: libpng has no shared state, while SDL2_image sets up its JPEG reader on first use.
    std::string ext = fs::path(file).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A relative path would depend on the working directory at the moment the worker reads it.
    if (ext == ".png" && fs::path(file).is_absolute()) pool().add(file);
}

bool takeDecoded(const std::string& file, Pixels& premultiplied) { return pool().take(file, premultiplied); }

}  // namespace platform::render
