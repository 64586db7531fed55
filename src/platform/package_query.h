#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace platform {

// The device's package manager, asked whether an app is installed. The installed identifiers
// come from a list file (one per line; blank lines and lines starting with # are skipped) and
// from AddInstalled at run time. Main thread only.
class PackageQuery {
  public:
    static constexpr std::string_view FileName = "installed_packages.txt";

    // Reads `listFile`; a missing file means nothing else is installed.
    explicit PackageQuery(std::filesystem::path listFile);

    // The run's query (made on first use), reading FileName in the app's data folder.
    static PackageQuery& DefaultInstance();

    bool IsAppInstalled(std::string_view identifier) const;
    void AddInstalled(std::string identifier);

  private:
    std::set<std::string, std::less<>> installed_;
};

}  // namespace platform
