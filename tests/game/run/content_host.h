#pragma once
// A content host on 127.0.0.1 for the runs of hatchwell (HW_CONTENT_STAGING_ADDRESS): the package
// list for the stub library's content version and one package, which it may hold back half way
// (the download screen then stays in the middle of its download while a test looks at it).

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "game/dialogs/zip_bytes.h"
#include "platform/core/files.h"
#include "platform/crypto/crypto.h"
#include "platform/net/loopback_http.h"
#include "platform/value/json.h"

namespace hwcontent {

// The content version the stub library's online world answers.
inline std::string stubContentVersion() {
    std::string text;
    if (!platform::readFile(std::string(HW_SOURCE_DIR) + "/assets/data/nestara/stubAnswers.json", text)) return "";
    std::string found;
    std::function<void(const platform::Value&)> find = [&](const platform::Value& v) {
        if (!v.isTable() || !found.empty()) return;
        if (v["contentVersion"].isString()) found = v["contentVersion"].str();
        v.table()->forEach([&](const platform::Value&, const platform::Value& c) {
            find(c);
            return found.empty();
        });
    };
    find(platform::jsonDecode(text));
    return found;
}

class HeldPackageHost {
public:
    // Serves "asset_packages_linux_<stub version>.lst" naming one package "egg_assets" made of the
    // entries; with holdBack the package's second half waits for release() (a minute at most).
    bool start(const std::vector<std::pair<std::string, std::string>>& entries, bool holdBack) {
        zip_ = testzip::makeZip(entries);
        const std::string md5 = platform::crypto::md5Hex(zip_);
        const std::string version = stubContentVersion();
        if (version.empty()) return false;
        const std::string list = md5 + " egg_assets " + std::to_string(zip_.size()) + "\n";
        host_.server.Get("/asset_packages_linux_" + version + ".lst", [list](const httplib::Request&, httplib::Response& res) {
            res.set_content(list, "text/plain");
        });
        host_.server.Get("/egg_assets_" + md5 + ".zip", [this, holdBack](const httplib::Request&, httplib::Response& res) {
            const size_t half = holdBack ? zip_.size() / 2 : zip_.size();
            res.set_content_provider(zip_.size(), "application/zip", [this, half](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset < half) return sink.write(zip_.data() + offset, half - offset);
                std::unique_lock<std::mutex> lock(m_);
                cv_.wait_for(lock, std::chrono::seconds(60), [this] { return released_; });
                return sink.write(zip_.data() + offset, zip_.size() - offset);
            });
        });
        return host_.start();
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(m_);
            released_ = true;
        }
        cv_.notify_all();
    }
    ~HeldPackageHost() {
        release();
        host_.stop();
    }
    std::string address() const { return host_.url("/"); }
    size_t packageBytes() const { return zip_.size(); }

private:
    nettest::LoopbackHttp host_;
    std::string zip_;
    std::mutex m_;
    std::condition_variable cv_;
    bool released_ = false;
};

}  // namespace hwcontent
