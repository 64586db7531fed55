#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/file_system.h"

namespace engine {

// The persistent key-value store of ints, floats and strings. Changes are visible at once and
// reach disk atomically (temporary file, fsync, rename, fsync of the folder, the previous good
// copy kept as "<file>.bak") on Save, on quit, on focus loss and shortly after any change. A
// damaged or empty file is reported, renamed aside and never overwritten; the backup is used
// instead. Keys and strings may hold any bytes. Main thread only.
class PrefsStore {
  public:
    static constexpr std::string_view kFileName = "prefs.bin";
    // A change is written by the first Update this long after the first Update that saw it, so a
    // burst of changes makes one write, well within a second.
    static constexpr double kSaveDelaySeconds = 0.5;
    // After a failed save, the next attempt waits this long (a full disk is not hammered).
    static constexpr double kRetryDelaySeconds = 5.0;

    // Loads `folder`/`fileName` (or its backup) through `fs`, which must outlive the store.
    PrefsStore(std::filesystem::path folder, FileSystem& fs, std::string_view fileName = kFileName);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // A key that is absent, or holds another type, reads as the default.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Setting a key replaces its value and type.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes pending changes now. False (with an error line) when they could not be written;
    // they stay pending and the file on disk keeps its previous content.
    bool Save();
    // Called every frame with the real (unscaled) clock; saves pending changes once due.
    void Update(double realTimeSeconds);
    // How long a change waits for the next ones before Update writes it (kSaveDelaySeconds
    // unless set). 0 writes each frame's changes at the next Update: for a host whose writes
    // cost nothing and that may be closed at any moment without a last save (a page).
    void SetSaveDelay(double seconds) { saveDelay_ = seconds; }

    bool hasUnsavedChanges() const { return dirty_; }
    const std::filesystem::path& filePath() const { return file_; }
    const std::filesystem::path& backupPath() const { return backup_; }

  private:
    using Value = std::variant<int, float, std::string>;
    using Entries = std::map<std::string, Value, std::less<>>;
    enum class LoadOutcome { Missing, Loaded, Damaged };

    template <typename T>
    const T* Find(std::string_view key) const;
    void Set(std::string_view key, Value value);

    void Load();
    LoadOutcome LoadFile(const std::filesystem::path& file, Entries& out);
    void SetAside(const std::filesystem::path& file, const std::string& reason);

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::filesystem::path backup_;
    FileSystem& fs_;
    Entries entries_;
    bool dirty_ = false;
    // Cleared when a damaged file could not be set aside: saving would overwrite it.
    bool writable_ = true;
    double saveDelay_ = kSaveDelaySeconds;
    std::optional<double> saveDue_;
    int focusListener_ = 0;
    int quitListener_ = 0;
};

}  // namespace engine
