/*
 * Reports memory per label and counts the objects reachable from the globals and the stage.
 * printMemStats() and countObjects() return at once unless enabled() holds, so results built on
 * them come out empty. countObjects() is the one walk; countTypes() and findTypeReferences() hand
 * it visitors that rebuild paths from the names and depths they receive. The last readings per
 * label live in file-wide maps, so a change is measured from one report to the next.
 */
#include "game/util/leakdetection.h"

#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "framework/qvl1000/qvApplicationShared.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "platform/display/display.h"

namespace util::leakdetection {

using platform::Value;

namespace {

bool forced = false;
std::map<std::string, long long> lastSMem, lastVMem;
std::function<double()> memSource, textureSource;

void say(std::vector<std::string>& lines, std::string line) {
    std::printf("%s\n", line.c_str());
    lines.push_back(std::move(line));
}

std::string signedGrouped(long long n) { return n < 0 ? "-" + groupThousands(-n) : groupThousands(n); }

std::string padLeft(const std::string& s, size_t w) { return s.size() >= w ? s : std::string(w - s.size(), ' ') + s; }

void walkDisplay(const platform::DisplayObjectPtr& obj, const Value& name, int depth, const Visitor& visitor) {
    // A parent is visited before its children, which are named by their index from 1; the visitors
    // that build paths rely on that order.
    visitor(Value(obj), name, depth);
    if (!obj->isGroup()) return;
    auto group = std::static_pointer_cast<platform::Group>(obj);
    for (int i = 1; i <= group->numChildren(); ++i) walkDisplay(group->child(i), Value(i), depth + 1, visitor);
}

}  // namespace

bool enabled() {
    if (forced) return true;
    auto app = qvl1100::APP();
    return app && app->env >= qvl1100::qvApplicationBase::ENV_DEV;
}

void forceEnabled(bool on) { forced = on; }

std::string groupThousands(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    int count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (count && count % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++count;
    }
    return n < 0 ? "-" + out : out;
}

void resetMemStats() {
    lastSMem.clear();
    lastVMem.clear();
}

// The sources differ in unit: memKb is reported as it is, while printMemStats() divides the answer
// of textureBytes by 1024.
void setMemorySources(std::function<double()> memKb, std::function<double()> textureBytes) {
    memSource = std::move(memKb);
    textureSource = std::move(textureBytes);
}

std::vector<std::string> printMemStats(const std::string& label) {
    std::vector<std::string> lines;
    if (!enabled()) return lines;
    // Nothing to collect first: the program frees what it lets go at once.
    auto mem = static_cast<long long>(std::floor(memSource ? memSource() : qvl1000::appshared::memoryInUseKb()));
    auto it = lastSMem.find(label);
    // The first report under a label shows a change of 0. If "menu" read 1500 before and reads
    // 1620 now, the line shows 120 and the total 1,620.
    long long dmem = it == lastSMem.end() ? 0 : mem - it->second;
    lastSMem[label] = mem;
    auto& tex = qvl1100::qvApplicationBase::textureMemory();
    double bytes = textureSource ? textureSource() : (tex ? tex() : 0);
    auto vmem = static_cast<long long>(std::floor(bytes / 1024));
    auto vt = lastVMem.find(label);
    long long dvmem = vt == lastVMem.end() ? 0 : vmem - vt->second;
    lastVMem[label] = vmem;
    say(lines, "printMemStats() -- " + label);
    say(lines, "---- MEMORY STATS ----------------------------------------");
    say(lines, padLeft(signedGrouped(dmem), 9) + " KiB - MEM (" + groupThousands(mem) + " KiB)");
    say(lines, padLeft(signedGrouped(dvmem), 9) + " KiB - VMEM (" + groupThousands(vmem) + " KiB)");
    say(lines, std::string(58, '-'));
    return lines;
}

void countObjects(const Visitor& visitor) {
    if (!enabled()) return;
    // Tables are remembered by address, so a cycle ends and a shared table is visited only under
    // the first path that reaches it. Native objects are not: one held under two names is visited
    // twice, which gives findTypeReferences() both paths.
    std::unordered_set<const void*> seen;
    std::function<void(const Value&, const Value&, int)> walk = [&](const Value& v, const Value& name, int depth) {
        if (v.isObject()) {
            visitor(v, name, depth);
            return;
        }
        if (!v.isTable()) return;
        if (name == Value("lastTypeCounts") || !seen.insert(v.table().get()).second) return;
        visitor(v, name, depth);
        v.table()->forEach([&](const Value& k, const Value& child) {
            if (child.isTable() || child.isObject()) walk(child, k, depth + 1);
        });
    };
    walk(Value(qvl1000::globals()), Value(), 1);
    // The stage starts again at depth 1 without a name, so paths in the display tree do not hang
    // below a global.
    if (auto stage = platform::display::stage()) walkDisplay(stage, Value(), 1, visitor);
}

std::string getTypeName(const Value& object) {
    if (object.isObject() && object.object()) return object.object()->typeName();
    return object.typeName();
}

ObjectCount countTypes(const CountOptions& opts) {
    ObjectCount result;
    std::map<int, std::string> pathAt;
    countObjects([&](const Value& obj, const Value& name, int depth) {
        auto& entry = result[getTypeName(obj)];
        entry.count += 1;
        if (!opts.findRefs) return;
        // Depth-first order makes pathAt[depth - 1] the path of the holder just entered. The
        // globals have no name and give "", their field "app" gives "app", and a "menu" in it
        // "app.menu". A name that is neither text nor number leaves the parent's path.
        std::string parent = pathAt.count(depth - 1) ? pathAt[depth - 1] : "";
        std::string path = parent;
        if (name.isString() || name.isNumber())
            path = parent.empty() ? name.toString() : parent + "." + name.toString();
        pathAt[depth] = path;
        entry.refs.insert(path);
    });
    if (opts.print) {
        char buf[512];
        if (opts.delta) {
            std::printf("---- OBJECT LEAKS ----------------------------------------\n");
            for (const auto& [type, c] : result) {
                auto d = opts.delta->find(type);
                int before = d == opts.delta->end() ? 0 : d->second.count;
                // Only types that grew are printed, though the returned counts are complete: 3
                // before and 5 now prints 2, with (5) behind the type name.
                if (c.count <= before) continue;
                std::snprintf(buf, sizeof buf, "% 6d - %s (%d)", c.count - before, type.c_str(), c.count);
                std::printf("%s\n", buf);
                // New paths show only if this count had findRefs on; if the earlier one had it
                // off, each path looks new.
                for (const auto& ref : c.refs)
                    if (d == opts.delta->end() || !d->second.refs.count(ref)) std::printf("            %s\n", ref.c_str());
            }
        } else {
            std::printf("---- OBJECT COUNT ----------------------------------------\n");
            for (const auto& [type, c] : result) {
                std::snprintf(buf, sizeof buf, "% 6d - %s (%d)", c.count, type.c_str(), c.count);
                std::printf("%s\n", buf);
            }
        }
    }
    return result;
}

std::vector<std::string> findTypeReferences(const std::string& typeName, bool print) {
    std::vector<std::string> paths;
    std::map<int, std::string> nameAt;
    countObjects([&](const Value& obj, const Value& name, int depth) {
        nameAt[depth] = name.isString() || name.isNumber() ? name.toString() : "";
        if (getTypeName(obj) != typeName) return;
        std::string path;
        // Deeper entries may be left from another branch. Up to `depth`, each level was set by an
        // ancestor of this object or by the object itself.
        for (int d = 1; d <= depth; ++d) {
            const auto& n = nameAt[d];
            if (n.empty()) continue;
            path += path.empty() ? n : "." + n;
        }
        paths.push_back(path);
    });
    if (print) {
        std::printf("---- References to %s\n", typeName.c_str());
        for (const auto& p : paths) std::printf("%s\n", p.c_str());
    }
    return paths;
}

}  // namespace util::leakdetection
