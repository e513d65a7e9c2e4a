/*
 * Runs file writes on one worker thread, which the first submit starts. A job goes from submit
 * into queue_, run seals and writes it with the lock released, and the result waits in results_
 * until deliver calls its callback. mu_ guards the queue, the results and both flags.
 */
#include "framework/qvl1100/qvSaveWriter.h"

#include <system_error>

#include "platform/core/engine.h"

namespace qvl1100 {

namespace {
constexpr const char* kPoller = "qvSaveWriter";
}

qvSaveWriter& qvSaveWriter::shared() {
    static qvSaveWriter writer;
    return writer;
}

qvSaveWriter::~qvSaveWriter() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        stop_ = true;
    }
    wake_.notify_all();
    // run returns only when the queue is empty, so this join waits for the jobs still queued.
    if (worker_.joinable()) worker_.join();
}

void qvSaveWriter::submit(std::shared_ptr<qvFileOps> ops, std::string path, std::string text, Seal seal, Done done) {
    {
        std::lock_guard<std::mutex> lock(mu_);
        bool replaced = false;
        for (Job& j : queue_)
            if (j.path == path) {
                // Not started yet: the newer snapshot takes its place, and its result stands for both.
                j = Job{std::move(ops), std::move(path), std::move(text), std::move(seal), std::move(done)};
                replaced = true;
                break;
            }
        if (!replaced) queue_.push_back(Job{std::move(ops), std::move(path), std::move(text), std::move(seal), std::move(done)});
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
    watch();
}

void qvSaveWriter::watch() {
    auto& engine = platform::engine();
    if (!engine.hasPoller(kPoller)) engine.addPoller(kPoller, [this](double) { deliver(); });
}

void qvSaveWriter::run() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, nothing left
        // Once taken out, the job can't be replaced: a submit for the same path now queues a
        // second write after it.
        Job job = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        lock.unlock();

        std::string why;
        bool ok = false;
        // Sealing and writing run unlocked, so submit and busy don't wait for the disk.
        std::optional<std::string> bytes = job.seal ? job.seal(job.text, &why) : std::optional<std::string>(job.text);
        if (bytes) {
            int e = 0;
            ok = fileops::writeAtomic(*job.ops, job.path, *bytes, &e);
            if (!ok) why = e ? std::error_code(e, std::generic_category()).message() : "unknown error";
        }
        job.ops.reset();

        lock.lock();
        writing_ = false;
        results_.push_back(Result{std::move(job.done), ok, std::move(why)});
        if (queue_.empty()) idle_.notify_all();
    }
}

void qvSaveWriter::wait() {
    {
        std::unique_lock<std::mutex> lock(mu_);
        // While the last job is written the queue is already empty, hence the second condition.
        idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
    }
    deliver();
}

void qvSaveWriter::deliver() {
    std::vector<Result> done;
    {
        std::lock_guard<std::mutex> lock(mu_);
        // The results are taken under the lock and reported outside it, so a callback may call
        // submit, which locks mu_ itself.
        done.swap(results_);
    }
    for (Result& r : done)
        if (r.done) r.done(r.ok, r.why);
}

bool qvSaveWriter::busy() const {
    std::lock_guard<std::mutex> lock(mu_);
    return !queue_.empty() || writing_;
}

}  // namespace qvl1100
