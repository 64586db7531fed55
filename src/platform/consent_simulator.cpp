/*
 * Simulates a consent service as a small state machine. Update moves the status from Unknown to
 * NotRequired, Required or Obtained; when it is Required, LoadAndShowIfRequired brings up a form,
 * and Answer stores the choice and completes the waiting request. Delayed work carries the
 * generation it started in, so a Reset cancels it. The choice lives both in memory and in a file,
 * and the two must be cleared together.
 */
#include "platform/consent_simulator.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/main_thread.h"

namespace platform {
namespace {

// Posting means a callback doesn't run inside the call that finished the work, so it can call back
// into the simulator without meeting half-changed state. An empty callback is accepted.
void Complete(ConsentSimulator::Completion done, std::optional<FormError> error) {
    engine::MainThread::Post([done = std::move(done), error = std::move(error)] {
        if (done) done(error);
    });
}

constexpr const char* kAccepted = "accepted";
constexpr const char* kDenied = "denied";

std::filesystem::path ChoicePath() {
    return engine::App::Get().dataFolder() / ConsentSimulator::ChoiceFileName;
}

FormError NoNetwork() {
    return FormError{kFormErrorNetwork,
                     "No internet connection: the consent service is out of reach."};
}

}  // namespace

std::optional<bool> ConsentSimulator::StoredChoice() const {
    if (!files_->Exists(ChoicePath())) return std::nullopt;
    std::string contents;
    if (engine::FileResult r = files_->ReadFile(ChoicePath(), contents); !r) {
        engine::Log::Warning("Consent: cannot read the stored choice (" + r.error +
                             "); asking again");
        return std::nullopt;
    }
    std::string text;
    // Extraction skips whitespace, which drops the newline StoreChoice writes; an empty file
    // yields empty text and counts as unreadable.
    std::istringstream(contents) >> text;
    if (text == kAccepted) return true;
    if (text == kDenied) return false;
    engine::Log::Warning("Consent: the stored choice \"" + text + "\" is unreadable; asking again");
    return std::nullopt;
}

void ConsentSimulator::StoreChoice(std::optional<bool> accept) const {
    const std::filesystem::path file = ChoicePath();
    engine::FileResult r =
        accept ? engine::ReplaceFileAtomically(*files_, file,
                                               std::string(*accept ? kAccepted : kDenied) + '\n')
               : files_->Remove(file);
    if (!r) engine::Log::Warning("Consent: cannot store the choice: " + r.error);
}

void ConsentSimulator::Reset() {
    // The generation must survive the reassignment below, which would set it back to 0 and could
    // let old work match again. From 4 it goes to 5.
    const uint64_t generation = generation_ + 1;
    *this = ConsentSimulator{};
    generation_ = generation;
}

// Obtained only means the user answered, and a denial counts too, so the answer itself is checked
// as well.
bool ConsentSimulator::canRequestAds() const {
    return status_ == ConsentStatus::NotRequired ||
           (status_ == ConsentStatus::Obtained && accepted_.value_or(false));
}

void ConsentSimulator::Update(const ConsentRequestParameters& parameters, Completion done) {
    engine::MainThread::PostAfter(UpdateLatency, [this, generation = generation_, parameters,
                                                  done = std::move(done)]() mutable {
        // After a Reset the request is dropped silently: its callback is not called.
        if (generation != generation_) return;
        // An injected error wins over the offline check, and either failure leaves the previous
        // status in place.
        if (updateError_) return Complete(std::move(done), updateError_);
        if (!engine::App::Get().online()) return Complete(std::move(done), NoNetwork());
        if (region_ == Region::Other || parameters.tagForUnderAgeOfConsent) {
            status_ = ConsentStatus::NotRequired;
        } else {
            // The file is read only when this run has no answer in memory, so a choice that failed
            // to save still holds until it is reset or forgotten.
            if (!accepted_) accepted_ = StoredChoice();
            status_ = accepted_ ? ConsentStatus::Obtained : ConsentStatus::Required;
        }
        Complete(std::move(done), std::nullopt);
    });
}

void ConsentSimulator::LoadAndShowIfRequired(Completion done) {
    if (formShowing()) {
        return Complete(std::move(done), FormError{kFormErrorInvalidOperation,
                                                   "A consent form is already showing."});
    }
    if (status_ == ConsentStatus::Unknown) {
        return Complete(std::move(done), FormError{kFormErrorInvalidOperation,
                                                   "Consent information has not been updated."});
    }
    // NotRequired and Obtained both need no form, so they complete without an error.
    if (status_ != ConsentStatus::Required) return Complete(std::move(done), std::nullopt);
    engine::MainThread::PostAfter(
        FormLoadLatency, [this, generation = generation_, done = std::move(done)]() mutable {
            if (generation == generation_) ShowForm(std::move(done));
        });
}

void ConsentSimulator::ShowForm(Completion done) {
    if (formError_) return Complete(std::move(done), formError_);
    if (!engine::App::Get().online()) return Complete(std::move(done), NoNetwork());
    // Checked again because two requests made within the load delay both pass the first check; the
    // later one must not overwrite pending_.
    if (formShowing()) {
        return Complete(std::move(done), FormError{kFormErrorInvalidOperation,
                                                   "A consent form is already showing."});
    }
    formShowing_ = true;
    // Stored before the automatic answer below, since Answer takes the callback from pending_.
    pending_ = std::move(done);
    engine::Log::Info("Consent form shown");
    if (autoAnswer_ != AutoAnswer::None) Answer(autoAnswer_ == AutoAnswer::Accept);
}

bool ConsentSimulator::Answer(bool accept) {
    if (!formShowing()) return false;
    formShowing_ = false;
    accepted_ = accept;
    StoreChoice(accept);
    status_ = ConsentStatus::Obtained;
    engine::Log::Info(accept ? "Consent form answered: accept" : "Consent form answered: deny");
    Complete(std::exchange(pending_, nullptr), std::nullopt);
    return true;
}

void ConsentSimulator::ForgetConsent() {
    accepted_.reset();
    // The file must go too, or the next Update would read the old choice back and report Obtained.
    StoreChoice(std::nullopt);
    status_ = ConsentStatus::Unknown;
}

}  // namespace platform
