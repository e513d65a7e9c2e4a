#pragma once
// How many children a test runs at once: as many as the machine's idle cores and free memory hold
// now, and the memory ctest gave the test, never a constant. On an idle machine the children fill
// it; beside a loaded one (a second suite, a build) one runs at a time, as fast as the machine
// lets it, instead of several crawling.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <istream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace testsupport {

// The machine now, from /proc (or from the readings a test gives: `reading`).
struct MachineLoad {
    // A test's own readings: the cores' busy and total ticks, the free memory in GB, the cores.
    // Empty: the machine's.
    struct Reading {
        std::function<bool(long long& busy, long long& total)> ticks;
        std::function<double()> freeGb;
        int cores = 0;
    };
    static Reading& reading() {
        static Reading r;
        return r;
    }
    // The cores' busy and total ticks since boot (/proc/stat's first line).
    static bool cpuTicks(long long& busy, long long& total) {
        if (reading().ticks) return reading().ticks(busy, total);
        std::ifstream f("/proc/stat");
        return parseTicks(f, busy, total);
    }
    static bool parseTicks(std::istream& f, long long& busy, long long& total) {
        std::string cpu;
        long long v[8] = {};
        if (!(f >> cpu) || cpu != "cpu") return false;
        for (auto& x : v) f >> x;
        total = 0;
        for (auto x : v) total += x;
        busy = total - v[3] - v[4];  // idle and iowait
        return total > 0;
    }
    // The memory a new process may take without pushing others out (MemAvailable), in GB.
    static double freeGb() {
        if (reading().freeGb) return reading().freeGb();
        std::ifstream f("/proc/meminfo");
        return parseFreeGb(f);
    }
    static double parseFreeGb(std::istream& f) {
        std::string key;
        long long kb = 0;
        std::string unit;
        while (f >> key >> kb) {
            std::getline(f, unit);
            if (key == "MemAvailable:") return static_cast<double>(kb) / (1024.0 * 1024.0);
        }
        return 1e9;  // unknown: no limit from memory
    }
    static int cores() { return reading().cores > 0 ? reading().cores : static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN))); }
};

// Slots for children that each take about `cores` cores and `gb` of memory. acquire() waits
// until one more fits beside what the machine runs now; release() gives it back. `share` run
// whatever the cores say (the processors the test runner gave the test), memory permitting; one
// always runs.
class ChildSlots {
public:
    ChildSlots(double cores, double gb, int share = 1) : cores_(std::max(0.1, cores)), gb_(std::max(0.0, gb)), share_(std::max(1, share)) {}

    void acquire() {
        std::unique_lock<std::mutex> lock(m_);
        while (!admit(lock)) {
            // real time: the machine's load is seen over real time
            freed_.wait_for(lock, window_);
        }
    }
    // One look: a slot when one more fits now, else false (nothing held).
    bool tryAcquire() {
        std::unique_lock<std::mutex> lock(m_);
        return admit(lock);
    }
    // How long the cores' ticks are watched before a child is judged to fit (a test's own readings
    // need none).
    void setWindow(std::chrono::milliseconds w) { window_ = w; }
    void release() {
        {
            std::lock_guard<std::mutex> lock(m_);
            --running_;
        }
        freed_.notify_all();
    }
    // The most that ran at once, for a test's report.
    int most() const { return most_; }
    // The most the machine could ever hold (its cores and memory as if idle): threads to start.
    // Under ctest's share of the memory, no more than the test's own grant holds.
    int ceiling() const {
        const int byCores = std::max(share_, static_cast<int>(MachineLoad::cores() / cores_));
        const double grant = grantGb();
        if (grant <= 0 || gb_ <= 0) return byCores;
        return std::max(1, std::min(byCores, static_cast<int>((grant - kOwnGb) / gb_)));
    }
    // The gigabytes ctest gave this test ("gb" of its resource group, CTEST_RESOURCE_GROUP_0_GB
    // "id:0,slots:N"), 0 when it gave none.
    static double grantGb() {
        const char* count = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
        const char* given = std::getenv("CTEST_RESOURCE_GROUP_0_GB");
        if (!count || std::atoi(count) < 1 || !given) return 0;
        return parseGrant(given);
    }
    static double parseGrant(const std::string& given) {
        double total = 0;
        for (size_t at = given.find("slots:"); at != std::string::npos; at = given.find("slots:", at + 6))
            total += std::atof(given.c_str() + at + 6);
        return total;
    }
    // What the test itself holds beside its children.
    static constexpr double kOwnGb = 1.5;

private:
    double cores_, gb_;
    int share_;
    std::mutex m_;
    std::condition_variable freed_;
    int running_ = 0, most_ = 0;
    bool sampled_ = false;
    long long busy0_ = 0, total0_ = 0;
    std::chrono::milliseconds window_{1000};

    bool admit(std::unique_lock<std::mutex>& lock) {
        if (running_ > 0 && running_ >= ceiling()) return false;
        if (!(running_ == 0 || (running_ < share_ && MachineLoad::freeGb() >= gb_ + 1.0) || fits(lock))) return false;
        ++running_;
        most_ = std::max(most_, running_);
        sampled_ = false;  // the next one is judged on the load with this one in it
        return true;
    }

    // Another child fits: the idle cores over the last second, and the free memory, hold one more.
    bool fits(std::unique_lock<std::mutex>& lock) {
        long long busy = 0, total = 0;
        if (!sampled_) {
            if (!MachineLoad::cpuTicks(busy0_, total0_)) return running_ < ceiling();
            sampled_ = true;
            // real time: a second of the machine's ticks, with the children started so far in them
            freed_.wait_for(lock, window_);
        }
        if (!MachineLoad::cpuTicks(busy, total) || total <= total0_) return false;
        const double idleCores = MachineLoad::cores() * (1.0 - static_cast<double>(busy - busy0_) / static_cast<double>(total - total0_));
        busy0_ = busy;
        total0_ = total;
        // A child's start-up takes a moment to show in the ticks: half a core of margin.
        return idleCores >= cores_ + 0.5 && MachineLoad::freeGb() >= gb_ + 1.0 && running_ < ceiling();
    }
};

// A slot held for a scope.
class ChildSlot {
public:
    explicit ChildSlot(ChildSlots& s) : s_(s) { s_.acquire(); }
    ~ChildSlot() { s_.release(); }
    ChildSlot(const ChildSlot&) = delete;
    ChildSlot& operator=(const ChildSlot&) = delete;

private:
    ChildSlots& s_;
};

}  // namespace testsupport
