/*
 * Checks how region, age flag, answer and stored choice together decide whether ads may be
 * requested. A test sets up the simulator, calls Update, asks for the form, answers it or lets an
 * automatic answer do so, and then reads the status and the permission. Completion counts the
 * callbacks of one call and keeps its error. Resetting the network stands for a new launch, after
 * which the stored choice is still found, while resetting ConsentInformation removes that choice
 * too. The region is set again after each network reset, before Update asks about it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/fault_file_system.h"
#include "platform/ad_network_fixture.h"
#include "platform/consent_form.h"
#include "platform/consent_information.h"

namespace platform::testing {
namespace {

// The result of one consent call, once it has completed.
struct Completion {
    // A count and not a flag, so that a callback which runs twice fails the tests as well as one
    // which never runs.
    int calls = 0;
    std::optional<FormError> error;

    // The callback writes through this, so the object has to stay alive and in place until the
    // call has completed. That is why the tests keep it in a local variable while time runs.
    std::function<void(std::optional<FormError>)> Callback() {
        return [this](std::optional<FormError> e) {
            ++calls;
            error = std::move(e);
        };
    }
};

class ConsentTest : public AdNetworkFixture {
  protected:
    ConsentSimulator& consent() { return network().consent(); }

    // Runs one update to its end and returns its outcome. The callback points at the local
    // variable, so the wait for the completion has to come before the return. A test that expects
    // an error reads it from the result; the others may ignore it.
    Completion Update(ConsentRequestParameters parameters = {}) {
        Completion done;
        ConsentInformation::Update(parameters, done.Callback());
        EXPECT_EQ(done.calls, 0) << "the update completes asynchronously";
        RunFor(0.5);
        EXPECT_EQ(done.calls, 1);
        return done;
    }
};

TEST_F(ConsentTest, RegionDecidesAndTheAnswerGivesOrWithholdsPermission) {
    struct Case {
        const char* name;
        ConsentSimulator::Region region;
        bool underAge;
        std::optional<bool> answer;  // none: no form expected
        ConsentStatus status;
        bool canRequestAds;
    };
    const std::vector<Case> cases = {
        {"outside the region", ConsentSimulator::Region::Other, false, std::nullopt,
         ConsentStatus::NotRequired, true},
        {"under age in the region", ConsentSimulator::Region::Eea, true, std::nullopt,
         ConsentStatus::NotRequired, true},
        {"accepted in the region", ConsentSimulator::Region::Eea, false, true,
         ConsentStatus::Obtained, true},
        {"denied in the region", ConsentSimulator::Region::Eea, false, false,
         ConsentStatus::Obtained, false},
    };
    for (const Case& c : cases) {
        network().Reset();
        ConsentInformation::Reset();  // each case on a fresh device
        consent().SetRegion(c.region);
        EXPECT_FALSE(ConsentInformation::CanRequestAds()) << c.name << ": unknown before update";
        ConsentRequestParameters parameters;
        parameters.tagForUnderAgeOfConsent = c.underAge;
        EXPECT_FALSE(Update(parameters).error) << c.name;
        // The update alone never yields Obtained here: a case with an answer stands at Required
        // until the form is answered, and only then reaches the status in its row.
        EXPECT_EQ(ConsentInformation::GetConsentStatus(),
                  c.answer ? ConsentStatus::Required : ConsentStatus::NotRequired)
            << c.name;

        Completion form;
        ConsentForm::LoadAndShowConsentFormIfRequired(form.Callback());
        RunFor(1.0);
        // Cases without an answer skip this block: their form call must complete within the second
        // above, with no form shown and no error, so a caller can go on from the completion in
        // either case.
        if (c.answer) {
            EXPECT_TRUE(consent().formShowing()) << c.name;
            // A full minute without an answer shows that the form has no time limit after which it
            // completes by itself.
            RunFor(60.0);
            EXPECT_EQ(form.calls, 0) << c.name << ": the form waits for its answer";
            EXPECT_TRUE(consent().Answer(*c.answer)) << c.name;
            EXPECT_FALSE(consent().Answer(true)) << c.name << ": answered only once";
            RunFor(0.1);
        }
        EXPECT_FALSE(consent().formShowing()) << c.name;
        EXPECT_EQ(form.calls, 1) << c.name;
        EXPECT_FALSE(form.error) << c.name;
        // The status tells that an answer was given, not which one. A denial also ends as
        // Obtained, and only CanRequestAds tells it from an acceptance.
        EXPECT_EQ(ConsentInformation::GetConsentStatus(), c.status) << c.name;
        EXPECT_EQ(ConsentInformation::CanRequestAds(), c.canRequestAds) << c.name;
    }
}

TEST_F(ConsentTest, AutomaticAnswerServesHeadlessRuns) {
    consent().SetRegion(ConsentSimulator::Region::Eea);
    // With an automatic answer the test never calls Answer, and the form call completes within the
    // second it is given.
    consent().SetAutoAnswer(ConsentSimulator::AutoAnswer::Accept);
    Update();
    Completion form;
    ConsentForm::LoadAndShowConsentFormIfRequired(form.Callback());
    RunFor(1.0);
    EXPECT_EQ(form.calls, 1);
    EXPECT_FALSE(form.error);
    EXPECT_TRUE(ConsentInformation::CanRequestAds());
}

TEST_F(ConsentTest, TheChoiceIsKeptOnTheDeviceUntilTheConsentIsReset) {
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "denied");
        network().Reset();
        // Clears the choice left by the round before; otherwise the second round would find an
        // answer and show no form.
        ConsentInformation::Reset();
        consent().SetRegion(ConsentSimulator::Region::Eea);
        consent().SetAutoAnswer(accept ? ConsentSimulator::AutoAnswer::Accept
                                       : ConsentSimulator::AutoAnswer::Deny);
        Update();
        Completion form;
        ConsentForm::LoadAndShowConsentFormIfRequired(form.Callback());
        RunFor(1.0);
        ASSERT_EQ(form.calls, 1);

        // A later launch finds the choice and shows no form.
        network().Reset();
        consent().SetRegion(ConsentSimulator::Region::Eea);
        Update();
        // Read before the form is asked for in this launch, so the status can only come from the
        // stored choice. The permission must match the earlier answer: a remembered denial still
        // withholds it.
        EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Obtained);
        EXPECT_EQ(ConsentInformation::CanRequestAds(), accept);
        Completion again;
        ConsentForm::LoadAndShowConsentFormIfRequired(again.Callback());
        RunFor(1.0);
        EXPECT_EQ(again.calls, 1);
        EXPECT_FALSE(again.error);
        EXPECT_FALSE(consent().formShowing());

        // Unlike the network reset above, this one removes the stored choice, so the next update
        // asks for consent again.
        ConsentInformation::Reset();
        Update();
        EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Required);
    }
}

// The answer reaches the device whole or not at all: a full disk or a kill at any step of the save
// leaves no empty or partial file (which would be reported as unreadable), and no temporary file
// beside it; once the new file is in place, the answer counts.
TEST_F(ConsentTest, AFailedOrInterruptedSaveOfTheAnswerLeavesNoDamagedChoice) {
    struct Case {
        const char* name;
        void (*arrange)(test::FaultFileSystem&);
        // Whether the next launch is expected to find the answer.
        bool answerKept;
    };
    // The rename is the turning point. A fault before or at it loses the answer as a whole, while
    // the kill at the third change comes after it, at the folder flush, so the new file is already
    // in place and the answer is kept.
    const std::vector<Case> cases = {
        {"no fault", [](test::FaultFileSystem&) {}, true},
        {"full disk", [](test::FaultFileSystem& f) { f.failWrite = 1; }, false},
        {"rename fails", [](test::FaultFileSystem& f) { f.failRename = 1; }, false},
        {"killed while writing", [](test::FaultFileSystem& f) { f.crashAtChange = 1; }, false},
        {"killed before the rename", [](test::FaultFileSystem& f) { f.crashBeforeRename = 1; },
         false},
        {"killed at the folder flush", [](test::FaultFileSystem& f) { f.crashAtChange = 3; }, true},
    };
    const std::filesystem::path choice = folder_ / ConsentSimulator::ChoiceFileName;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that keeps its answer leaves the file behind, and with it the next case would
        // show no form to answer.
        std::filesystem::remove(choice);
        network().Reset();
        test::FaultFileSystem files;
        c.arrange(files);
        // Comes after the network reset, because a reset puts the simulator back on the real disk;
        // the second reset below relies on that.
        consent().SetFileSystem(files);
        consent().SetRegion(ConsentSimulator::Region::Eea);
        Update();
        Completion form;
        ConsentForm::LoadAndShowConsentFormIfRequired(form.Callback());
        RunFor(1.0);
        ASSERT_TRUE(consent().formShowing());
        ASSERT_TRUE(consent().Answer(false));
        // Proves that the save went through the file system with the injected fault. Otherwise a
        // case could pass without its fault ever taking effect.
        EXPECT_EQ(files.writes, 1) << "saved through the file layer";

        // The next launch, on the real disk.
        engine::Log::ClearCaptured();
        network().Reset();
        consent().SetRegion(ConsentSimulator::Region::Eea);
        Update();
        EXPECT_EQ(ConsentInformation::GetConsentStatus(),
                  c.answerKept ? ConsentStatus::Obtained : ConsentStatus::Required);
        // A damaged file would also lead to Required, so the status alone cannot tell it from a
        // missing one; the warning can.
        EXPECT_FALSE(engine::Log::Contains("unreadable"));
        EXPECT_EQ(std::filesystem::exists(choice), c.answerKept);
        // A killed save is left out, since a dead process cannot remove its own temporary file. A
        // save that merely failed must have cleaned up.
        if (!files.crashed) {
            EXPECT_FALSE(std::filesystem::exists(folder_ / "consent_choice.txt.tmp"));
        }
    }
}

TEST_F(ConsentTest, AnUnreadableStoredChoiceIsLoggedAndAskedForAgain) {
    // The unnamed stream is closed at the end of this statement, so the text is on the disk before
    // Update reads it.
    std::ofstream(folder_ / ConsentSimulator::ChoiceFileName) << "maybe\n";
    consent().SetRegion(ConsentSimulator::Region::Eea);
    Update();
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Required);
    EXPECT_FALSE(ConsentInformation::CanRequestAds());
    bool logged = false;
    for (const engine::LogLine& line : engine::Log::Captured()) {
        // The warning must quote the stored word without its line break, so the level and the text
        // are checked on the same line of the log.
        logged |= line.level == engine::LogLevel::Warning &&
                  line.text.find("\"maybe\" is unreadable") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

TEST_F(ConsentTest, ErrorsReachTheCompletion) {
    struct Case {
        const char* name;
        bool online;
        std::optional<FormError> updateError;
        std::optional<FormError> formError;
        bool updateUpFront;  // update before the form is asked for
        // The codes expected from the update and from the form. Empty means no error or, for the
        // form after a failed update, that the form is not asked for at all.
        std::optional<int> updateCode;
        std::optional<int> formCode;
    };
    const FormError injected{7, "Injected."};
    const std::vector<Case> cases = {
        {"injected update error", true, injected, std::nullopt, true, 7, std::nullopt},
        {"injected form error", true, std::nullopt, injected, true, std::nullopt, 7},
        {"no network", false, std::nullopt, std::nullopt, true, kFormErrorNetwork, std::nullopt},
        {"form before any update", true, std::nullopt, std::nullopt, false, std::nullopt,
         kFormErrorInvalidOperation},
    };
    for (const Case& c : cases) {
        network().Reset();
        consent().SetRegion(ConsentSimulator::Region::Eea);
        consent().SetUpdateError(c.updateError);
        consent().SetFormError(c.formError);
        engine::App::Get().setInternetReachability(
            c.online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                     : engine::NetworkReachability::NotReachable);
        if (c.updateUpFront) {
            Completion update = Update();
            // Turns the optional error into an optional code, so one comparison covers both a
            // wrong code and an error that is missing or unexpected.
            EXPECT_EQ(update.error ? std::optional<int>(update.error->code) : std::nullopt,
                      c.updateCode)
                << c.name;
            // A failed update leaves the status unknown and the permission withheld, and the case
            // ends here. The rows that go on are the injected form error and the form asked for
            // before any update.
            if (update.error) {
                EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Unknown) << c.name;
                EXPECT_FALSE(ConsentInformation::CanRequestAds()) << c.name;
                continue;
            }
        }
        Completion form;
        ConsentForm::LoadAndShowConsentFormIfRequired(form.Callback());
        RunFor(1.0);
        EXPECT_EQ(form.calls, 1) << c.name;
        EXPECT_EQ(form.error ? std::optional<int>(form.error->code) : std::nullopt, c.formCode)
            << c.name;
        EXPECT_FALSE(consent().formShowing()) << c.name;
        // A form that failed has collected no answer, so the region's requirement still stands and
        // ads stay withheld.
        EXPECT_FALSE(ConsentInformation::CanRequestAds()) << c.name;
    }
}

TEST_F(ConsentTest, ASecondFormWhileOneIsUpIsRefused) {
    consent().SetRegion(ConsentSimulator::Region::Eea);
    Update();
    Completion first;
    Completion second;
    ConsentForm::LoadAndShowConsentFormIfRequired(first.Callback());
    RunFor(1.0);
    // The first form is up by now and still unanswered. The second call must complete with an
    // error of its own and must neither complete the first call nor take its form away, as the
    // answer further down shows.
    ConsentForm::LoadAndShowConsentFormIfRequired(second.Callback());
    RunFor(0.1);
    ASSERT_TRUE(second.error);
    EXPECT_EQ(second.error->code, kFormErrorInvalidOperation);
    EXPECT_EQ(first.calls, 0);
    consent().Answer(true);
    RunFor(0.1);
    EXPECT_EQ(first.calls, 1);
}

}  // namespace
}  // namespace platform::testing
