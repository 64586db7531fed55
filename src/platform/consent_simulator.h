#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "engine/file_system.h"
#include "platform/ad_sdk_types.h"

namespace platform {

// The consent service behind ConsentInformation and ConsentForm: the user's region decides
// whether consent is required, the form stays up until an outside actor (the desktop player or
// the script driver) answers it or an automatic answer is set, and update or form errors can be
// injected. The user's choice is kept on the device (a file in the data folder, replaced
// atomically), so a later launch asks again only once the consent is reset. Completions are posted
// to the main thread.
class ConsentSimulator {
  public:
    enum class Region { Eea, Other };  // Eea requires consent
    enum class AutoAnswer { None, Accept, Deny };
    using Completion = std::function<void(std::optional<FormError>)>;

    static constexpr double UpdateLatency = 0.3;    // seconds of real time
    static constexpr double FormLoadLatency = 0.5;  // seconds of real time
    static constexpr std::string_view ChoiceFileName = "consent_choice.txt";

    // Region Other, no injected errors, no automatic answer, nothing decided in this run, the
    // run's file layer; the choice stored on the device stays.
    void Reset();

    // The file layer that keeps the choice (tests put a failing one in); must outlive its use.
    void SetFileSystem(engine::FileSystem& files) { files_ = &files; }

    void SetRegion(Region region) { region_ = region; }
    Region region() const { return region_; }
    // While set, every information update (or form load) completes with this error.
    void SetUpdateError(std::optional<FormError> error) { updateError_ = std::move(error); }
    void SetFormError(std::optional<FormError> error) { formError_ = std::move(error); }
    void SetAutoAnswer(AutoAnswer answer) { autoAnswer_ = answer; }
    AutoAnswer autoAnswer() const { return autoAnswer_; }

    // The form on screen, waiting for an answer.
    bool formShowing() const { return formShowing_; }
    // Answers the showing form; false when none is showing.
    bool Answer(bool accept);

    ConsentStatus status() const { return status_; }
    // Ads may be requested where consent is not required, or once the user accepted.
    bool canRequestAds() const;
    bool formAvailable() const {
        return status_ == ConsentStatus::Required || status_ == ConsentStatus::Obtained;
    }

    // The SDK side (ConsentInformation, ConsentForm).
    void Update(const ConsentRequestParameters& parameters, Completion done);
    void LoadAndShowIfRequired(Completion done);
    void ForgetConsent();

  private:
    void ShowForm(Completion done);
    // The choice kept on the device, if any; an unreadable one is logged and asked for again.
    std::optional<bool> StoredChoice() const;
    // Keeps the choice on the device; none forgets it.
    void StoreChoice(std::optional<bool> accept) const;

    Region region_ = Region::Other;
    std::optional<FormError> updateError_;
    std::optional<FormError> formError_;
    AutoAnswer autoAnswer_ = AutoAnswer::None;
    ConsentStatus status_ = ConsentStatus::Unknown;
    std::optional<bool> accepted_;
    bool formShowing_ = false;
    Completion pending_;
    // Completions posted before a Reset belong to a run that is gone and are dropped.
    uint64_t generation_ = 0;
    engine::FileSystem* files_ = &engine::FileSystem::Default();
};

}  // namespace platform
