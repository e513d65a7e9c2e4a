#pragma once
// qvSaveWriter: durable writes off the frame thread. The frame hands over a snapshot (the record's
// text and the step that turns it into the file's bytes: cipher and digest); one worker thread makes
// the bytes and writes them durably (temporary file, fsync, rename, folder fsync), in the order the
// snapshots were handed over. A snapshot of a file still waiting is replaced by a newer one of the
// same file, so a burst of saves costs one write. Results reach the frame thread only: through the
// engine's poller "qvSaveWriter", or at once from wait(), which suspend and exit call.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/qvl1100/qvFileOps.h"

namespace qvl1100 {

class qvSaveWriter {
public:
    // Turns the text into the stored bytes, on the worker: none, with *why, when it cannot. Must use
    // nothing the frame thread changes.
    using Seal = std::function<std::optional<std::string>(const std::string& text, std::string* why)>;
    // The result, on the frame thread; why is empty on success.
    using Done = std::function<void(bool ok, const std::string& why)>;

    static qvSaveWriter& shared();

    qvSaveWriter() = default;
    ~qvSaveWriter();
    qvSaveWriter(const qvSaveWriter&) = delete;
    qvSaveWriter& operator=(const qvSaveWriter&) = delete;

    // Frame thread. An empty seal stores the text as it is.
    void submit(std::shared_ptr<qvFileOps> ops, std::string path, std::string text, Seal seal, Done done);
    // Frame thread: blocks until every snapshot handed over is on disk (or failed), then reports.
    void wait();
    // Frame thread: reports the writes that have finished.
    void deliver();
    // Whether a snapshot is waiting or being written.
    bool busy() const;

private:
    struct Job {
        std::shared_ptr<qvFileOps> ops;
        std::string path;
        std::string text;
        Seal seal;
        Done done;
    };
    struct Result {
        Done done;
        bool ok;
        std::string why;
    };
    void run();
    void watch();

    mutable std::mutex mu_;
    std::condition_variable wake_;   // the worker: a job or the end
    std::condition_variable idle_;   // wait(): the queue ran dry
    std::deque<Job> queue_;
    std::vector<Result> results_;
    bool writing_ = false;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace qvl1100
