#include "platform/consent_simulator.h"

#include <utility>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/main_thread.h"

namespace platform {
namespace {

void Complete(ConsentSimulator::Completion done, std::optional<FormError> error) {
    engine::MainThread::Post([done = std::move(done), error = std::move(error)] {
        if (done) done(error);
    });
}

FormError NoNetwork() {
    return FormError{kFormErrorNetwork,
                     "No internet connection: the consent service is out of reach."};
}

}  // namespace

void ConsentSimulator::Reset() {
    const uint64_t generation = generation_ + 1;
    *this = ConsentSimulator{};
    generation_ = generation;
}

bool ConsentSimulator::canRequestAds() const {
    return status_ == ConsentStatus::NotRequired ||
           (status_ == ConsentStatus::Obtained && accepted_.value_or(false));
}

void ConsentSimulator::Update(const ConsentRequestParameters& parameters, Completion done) {
    engine::MainThread::PostAfter(UpdateLatency, [this, generation = generation_, parameters,
                                                  done = std::move(done)]() mutable {
        if (generation != generation_) return;
        if (updateError_) return Complete(std::move(done), updateError_);
        if (!engine::App::Get().online()) return Complete(std::move(done), NoNetwork());
        if (region_ == Region::Other || parameters.tagForUnderAgeOfConsent) {
            status_ = ConsentStatus::NotRequired;
        } else {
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
    if (status_ != ConsentStatus::Required) return Complete(std::move(done), std::nullopt);
    engine::MainThread::PostAfter(
        FormLoadLatency, [this, generation = generation_, done = std::move(done)]() mutable {
            if (generation == generation_) ShowForm(std::move(done));
        });
}

void ConsentSimulator::ShowForm(Completion done) {
    if (formError_) return Complete(std::move(done), formError_);
    if (!engine::App::Get().online()) return Complete(std::move(done), NoNetwork());
    if (formShowing()) {
        return Complete(std::move(done), FormError{kFormErrorInvalidOperation,
                                                   "A consent form is already showing."});
    }
    formShowing_ = true;
    pending_ = std::move(done);
    engine::Log::Info("Consent form shown");
    if (autoAnswer_ != AutoAnswer::None) Answer(autoAnswer_ == AutoAnswer::Accept);
}

bool ConsentSimulator::Answer(bool accept) {
    if (!formShowing()) return false;
    formShowing_ = false;
    accepted_ = accept;
    status_ = ConsentStatus::Obtained;
    engine::Log::Info(accept ? "Consent form answered: accept" : "Consent form answered: deny");
    Complete(std::exchange(pending_, nullptr), std::nullopt);
    return true;
}

void ConsentSimulator::ForgetConsent() {
    accepted_.reset();
    status_ = ConsentStatus::Unknown;
}

}  // namespace platform
