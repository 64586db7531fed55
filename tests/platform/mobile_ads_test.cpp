/*
 * Checks SDK start-up and the SDK-wide settings against the simulated ad network that the fixture
 * provides. Calls go in through the static MobileAds functions, and the results are read from the
 * completion callback and from network(). Completions need simulated time, so a test must run the
 * fixture forward before it looks at them.
 */
#include "platform/mobile_ads.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/ad_network_fixture.h"

namespace platform::testing {
namespace {

class MobileAdsTest : public AdNetworkFixture {};

TEST_F(MobileAdsTest, InitializationCompletesLaterWithTheAdapterStatus) {
    struct Case {
        const char* name;
        bool inject;
        bool online;
        bool expectStatus;
        AdapterStatus::State state;
    };
    // Being offline still yields a status, with the adapter NotReady; an injected failure yields
    // no status at all, so the state in that row is not compared.
    const std::vector<Case> cases = {
        {"online", false, true, true, AdapterStatus::State::Ready},
        {"offline", false, false, true, AdapterStatus::State::NotReady},
        {"injected failure", true, true, false, AdapterStatus::State::NotReady},
    };
    for (const Case& c : cases) {
        // The cases share one network, so initialized() from the previous case must be cleared
        // first.
        network().Reset();
        network().SetInitializationFailure(c.inject);
        engine::App::Get().setInternetReachability(
            c.online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                     : engine::NetworkReachability::NotReachable);
        int calls = 0;
        std::optional<InitializationStatus> status;
        MobileAds::Initialize([&](std::optional<InitializationStatus> s) {
            ++calls;
            status = std::move(s);
        });
        EXPECT_EQ(calls, 0) << c.name << ": completes asynchronously";
        // The callback holds references to this iteration's locals, so it has to run before the
        // iteration ends.
        RunFor(1.0);
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_EQ(status.has_value(), c.expectStatus) << c.name;
        EXPECT_EQ(network().initialized(), c.expectStatus) << c.name;
        if (!status) continue;
        const AdapterStatus* adapter =
            status->GetAdapterStatusForClassName(AdNetwork::AdapterClassName);
        ASSERT_NE(adapter, nullptr) << c.name;
        EXPECT_EQ(adapter->initializationState, c.state) << c.name;
    }
}

TEST_F(MobileAdsTest, SdkWideSettingsAreKeptUntilReset) {
    MobileAds::SetiOSAppPauseOnBackground(true);
    MobileAds::SetRaiseAdEventsOnMainThread(true);
    RequestConfiguration configuration;
    configuration.tagForChildDirectedTreatment = true;
    MobileAds::SetRequestConfiguration(configuration);
    EXPECT_TRUE(network().appPauseOnBackground());
    EXPECT_TRUE(network().raiseEventsOnMainThread());
    EXPECT_EQ(MobileAds::GetRequestConfiguration(), configuration);
    // Reset returns the settings to their defaults, including a default-constructed request
    // configuration.
    network().Reset();
    EXPECT_FALSE(network().appPauseOnBackground());
    EXPECT_EQ(MobileAds::GetRequestConfiguration(), RequestConfiguration{});
}

}  // namespace
}  // namespace platform::testing
