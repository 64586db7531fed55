/*
 * Answers whether an app counts as installed, from a set of identifiers read out of a text file.
 * The default instance is built once per runtime on first use, so later edits to the file are not
 * seen; AddInstalled extends the set in memory only.
 */
#include "platform/package_query.h"

#include <memory>
#include <sstream>

#include "engine/app.h"
#include "engine/file_system.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace platform {
namespace {

// The run's default instance, made on first use.
struct DefaultPackageQuery {
    std::unique_ptr<PackageQuery> instance;
};

std::unique_ptr<PackageQuery>& DefaultSlot() {
    return engine::Runtime::Current().Get<DefaultPackageQuery>().instance;
}

// Returns a view into the argument, so that text must outlive the result. For " abc \r" the first
// kept index is 1 and the last 3, giving length 3.
std::string_view Trimmed(std::string_view s) {
    const char* space = " \t\r\n";
    size_t first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

}  // namespace

PackageQuery::PackageQuery(std::filesystem::path listFile) {
    engine::FileSystem& fs = engine::FileSystem::Default();
    // A missing list is normal and leaves the set empty without a warning.
    if (!fs.Exists(listFile)) return;
    std::string text;
    if (auto r = fs.ReadFile(listFile, text); !r) {
        engine::Log::Warning("Package query: " + r.error + "; no other app counts as installed");
        return;
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::string_view id = Trimmed(line);
        // Blank lines and lines starting with # are skipped.
        if (!id.empty() && id.front() != '#') installed_.emplace(id);
    }
}

PackageQuery& PackageQuery::DefaultInstance() {
    auto& slot = DefaultSlot();
    if (!slot) slot = std::make_unique<PackageQuery>(engine::App::Get().dataFolder() / FileName);
    return *slot;
}

bool PackageQuery::IsAppInstalled(std::string_view identifier) const {
    return installed_.contains(identifier);
}

void PackageQuery::AddInstalled(std::string identifier) {
    std::string_view id = Trimmed(identifier);
    if (!id.empty()) installed_.emplace(id);
}

}  // namespace platform
