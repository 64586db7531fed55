/*
 * Enters the component types in the engine's type registry, each under a string equal to its class
 * name. The calls run from top to bottom, and their sequence is also the update order across
 * types, so where a new type goes is a decision about behaviour and not only about grouping. The
 * groups follow the source folders, except for the screen motion types, which stand at the end.
 */
#include "game/register_types.h"

#include "engine/reflection.h"
#include "game/ads/admob_ads_provider.h"
#include "game/ads/admob_native_ad.h"
#include "game/ads/admob_rect_banner.h"
#include "game/ads/ads_manager.h"
#include "game/ads/att_consent.h"
#include "game/ads/consent_manager.h"
#include "game/ads/game_update.h"
#include "game/ads/internet_connectivity.h"
#include "game/ads/m_rec_banner.h"
#include "game/ads/rewarded_button.h"
#include "game/crosspromo/cross_promotion_ads_provider.h"
#include "game/crosspromo/cross_promotion_manager.h"
#include "game/feedback/game_sfx_controller.h"
#include "game/gameplay/camera_shake.h"
#include "game/gameplay/check_point_anim_manager.h"
#include "game/gameplay/follow_look_at.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/level.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/passenger.h"
#include "game/gameplay/player.h"
#include "game/gameplay/simple_wheel_rotation.h"
#include "game/gameplay/sound_manager.h"
#include "game/screens/car_selection_manager.h"
#include "game/screens/game_setting.h"
#include "game/screens/level_fail_manager.h"
#include "game/screens/on_enable_reward_panel.h"
#include "game/screens/splash_loading.h"
#include "game/screens/ui_manager.h"
#include "game/screens/ui_motion.h"
#include "game/services/analytics_manager.h"
#include "game/services/remote_config_manager.h"

namespace game {

void RegisterTypes() {
    // The order of registration is the update order across types: the Update of every
    // InternetConnectivity runs before that of every Player, then SimpleWheelRotation; FollowLookAt
    // is the one LateUpdate. Those three do not read one another, but the order stays fixed so that
    // a run repeats exactly.
    // ads
    engine::TypeRegistry::Register<AdMobAdsProvider>("AdMobAdsProvider");
    // Within the groups the entries are sorted by name, ignoring case, and the update order
    // described above follows from that. The motion group at the end is not sorted.
    engine::TypeRegistry::Register<AdmobNativeAD>("AdmobNativeAD");
    engine::TypeRegistry::Register<AdmobRectBanner>("AdmobRectBanner");
    engine::TypeRegistry::Register<AdsManager>("AdsManager");
    engine::TypeRegistry::Register<ATTConsent>("ATTConsent");
    engine::TypeRegistry::Register<ConsentManager>("ConsentManager");
    engine::TypeRegistry::Register<GameUpdate>("GameUpdate");
    // Has to stay above Player: below it, the connectivity updates of a frame would run after the
    // players' updates.
    engine::TypeRegistry::Register<InternetConnectivity>("InternetConnectivity");
    engine::TypeRegistry::Register<MRecBanner>("MRecBanner");
    engine::TypeRegistry::Register<RewardedButton>("RewardedButton");
    // crosspromo
    engine::TypeRegistry::Register<CrossPromotionAdsProvider>("CrossPromotionAdsProvider");
    engine::TypeRegistry::Register<CrossPromotionManager>("CrossPromotionManager");
    // feedback
    engine::TypeRegistry::Register<GameSfxController>("GameSfxController");
    // gameplay
    engine::TypeRegistry::Register<CameraShake>("CameraShake");
    engine::TypeRegistry::Register<CheckPointAnimManager>("CheckPointAnimManager");
    // Stands before Player but works in the LateUpdate pass, so this place does not order it
    // against Player's Update.
    engine::TypeRegistry::Register<FollowLookAt>("FollowLookAt");
    engine::TypeRegistry::Register<GameManager>("GameManager");
    engine::TypeRegistry::Register<Level>("Level");
    engine::TypeRegistry::Register<LevelManager>("LevelManager");
    engine::TypeRegistry::Register<Passenger>("Passenger");
    engine::TypeRegistry::Register<Player>("Player");
    // Wheel turns of a frame are applied after every Player has updated; swapping this line with
    // Player's would reverse that.
    engine::TypeRegistry::Register<SimpleWheelRotation>("SimpleWheelRotation");
    engine::TypeRegistry::Register<SoundManager>("SoundManager");
    // screens
    engine::TypeRegistry::Register<CarSelectionManager>("CarSelectionManager");
    engine::TypeRegistry::Register<GameSetting>("GameSetting");
    engine::TypeRegistry::Register<LevelFailManager>("LevelFailManager");
    engine::TypeRegistry::Register<OnEnableRewardPanel>("OnEnableRewardPanel");
    engine::TypeRegistry::Register<SplashLoading>("SplashLoading");
    engine::TypeRegistry::Register<UIManager>("UIManager");
    // services
    engine::TypeRegistry::Register<AnalyticsManager>("AnalyticsManager");
    engine::TypeRegistry::Register<RemoteConfigManager>("RemoteConfigManager");
    // Motion of the screens, last: it only follows what the game has set.
    engine::TypeRegistry::Register<PressScale>("PressScale");
    // A new screen or service type belongs above this group, so that motion still comes after
    // whatever sets the values it follows.
    engine::TypeRegistry::Register<CountUpText>("CountUpText");
    engine::TypeRegistry::Register<PanelIntro>("PanelIntro");
    engine::TypeRegistry::Register<Confetti>("Confetti");
}

}  // namespace game
