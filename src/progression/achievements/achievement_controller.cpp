/*
 * Counts the player's progress towards achievements and marks those that can be claimed. Init
 * loads the tracker and the achievement list from the profile, adds database entries the list
 * lacks, and starts listening for game events. An event then updates one tracker value, after
 * which OnEvent saves the tracker and tests the unclaimed achievements against it. Both records
 * are stored as JSON text in the profile, and the parsers reject a broken text as a whole, in
 * which case that record starts afresh.
 */
#include "progression/achievements/achievement_controller.h"

#include <algorithm>
#include <any>
#include <exception>
#include <stdexcept>
#include <utility>

#include "economy/rewards/gift_database.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/scene/scene_manager.h"
#include "shell/profile/prefs_codec.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/game_controller.h"

namespace progression {
namespace {

using engine::Log;
using shell::EventID;
using shell::Json;

// The number of entries of a stored JSON list (0 for nothing or no list).
int CountOf(std::string_view key, std::string_view text) {
  // Entries are counted without looking at them, so [0,3,3] gives 3. Text that cannot be parsed
  // counts as 0.
  std::optional<Json> list = shell::ParseStoredJson(key, text);
  return list && list->is_array() ? static_cast<int>(list->size()) : 0;
}

template <typename T>
void ReadIfPresent(const Json& object, const char* field, T& out) {
  // A missing field leaves out untouched, so data stored without it keeps the default of the
  // record being filled.
  if (const auto found = object.find(field); found != object.end()) shell::ReadJsonField(*found, out);
}

}  // namespace

AchievementLinks& AchievementLinks::Of(engine::Engine& engine) { return engine.Extension<AchievementLinks>(); }

// ---- records ----

void AchievementController::AchievementTracker::Init() {
  // The first five values are counted from the profile. The two bests come from event payloads, so
  // they can only begin at 0.
  levelPass = CheckLevelPass();
  birdSkin = BirdSkinOwn();
  branchSkin = BranchSkinOwn();
  themeSkin = ThemeSkinOwn();
  fullDecorPack = DecorPackOwn();
  birdMaxStar = 0;
  maxHappyPoint = 0;
}

AchievementController::AchievementRewardRuntime::AchievementRewardRuntime(const shell::GiftRewardShow& line)
    : giftType(line.type), amount(line.amount()) {
  InitIconAndAnimFromDB();
}

void AchievementController::AchievementRewardRuntime::InitIconAndAnimFromDB() {
  // For a type the database does not know, Icon and RewardAnim stay as they were; type and amount
  // still hold.
  if (const economy::Gift* gift = economy::GiftDatabase::Current().GetGift(giftType)) {
    Icon = gift->getGiftSprite();
    RewardAnim = gift->getGiftAnim();
  }
}

void AchievementController::AchievementRewardRuntime::Claim() const {
  economy::GiftDatabase::Current().Claim(giftType, amount, economy::Reason::none, false);
}

AchievementController::AchievementDataRuntime::AchievementDataRuntime(const AchievementData& data)
    : id(static_cast<int>(data.id)), Icon(data.icon), textDescription(data.textDescription) {
  for (const shell::GiftRewardShow& line : data.achievementRewards) rewardList.emplace_back(line);
}

// ---- the tracker ----

AchievementController* AchievementController::Instance() {
  // Gives nullptr when there is no game controller or it holds no such service, so callers have to
  // check.
  shell::GameController* root = shell::GameController::Instance();
  return root ? root->services.Find<AchievementController>() : nullptr;
}

void AchievementController::Init() {
  if (initialized_) {
    Log::Warning("AchievementController: already started");
    return;
  }
  initialized_ = true;
  // The group stays open until Init returns and so spans the saves made by the loads and the check
  // below.
  engine::Prefs::Group group(engine().prefs());
  TrackerInit();
  InitAchievementData();
  RegisterAllListener();
  CheckFinishAchievement();
  // Listeners are registered anew after each scene load. The callback holds a reference rather
  // than this, so a load after the controller is gone does nothing.
  sceneLoaded_ = engine().scenes().sceneLoaded.Subscribe([self = RefAs<AchievementController>()](const std::string&) {
    if (AchievementController* live = self.get()) live->RegisterAllListener();
  });
}

void AchievementController::TrackerInit() {
  // Starts from defaults, which remain if nothing is stored or the text does not parse. Stored
  // counts are taken as they stand; they are counted again when their event arrives.
  _tracker = AchievementTracker();
  const std::string stored = shell::UseProfile::Current().AchievementTracker();
  if (!stored.empty()) {
    std::string error;
    if (std::optional<AchievementTracker> parsed = ParseTracker(stored, &error)) {
      _tracker = *parsed;
    } else {
      Log::Warning(Log::Line("AchievementController: \"", shell::StringHelper::ACHIEVEMENT_TRACKER,
                             "\" holds no tracker (", error, "); it starts from zero"));
    }
  }
  // Saved in every case, so an unreadable tracker is replaced in the profile by the default one.
  SaveDataTracker();
}

void AchievementController::InitAchievementData() {
  achievementData.clear();
  const std::string stored = shell::UseProfile::Current().AchievementProgress();
  if (!stored.empty()) {
    std::string error;
    if (std::optional<std::vector<AchievementDataRuntime>> parsed = ParseProgress(stored, &error)) {
      achievementData = std::move(*parsed);
    } else {
      Log::Warning(Log::Line("AchievementController: \"", shell::StringHelper::ACHIEVEMENT_PROGRESS,
                             "\" holds no achievement list (", error, "); it starts empty"));
    }
  }
  // Only ids missing from the stored list are added. A known achievement keeps its stored icon,
  // text and rewards, even if the database now says something else, and a stored id that left the
  // database is kept too.
  for (const AchievementData& data : AchievementDatabase::Of(engine()).allData) {
    const int id = static_cast<int>(data.id);
    const bool known = std::any_of(achievementData.begin(), achievementData.end(),
                                   [&](const AchievementDataRuntime& state) { return state.id == id; });
    if (known) continue;
    achievementData.emplace_back(data);
    SaveAchievementProgress();
  }
}

void AchievementController::OnEvent(const std::function<void(const shell::EventPayload&)>& update,
                                    const shell::EventPayload& payload) {
  // Order matters here: the tracker has to be updated before it is saved and before the
  // achievements are tested against it. The group spans both saves.
  engine::Prefs::Group group(engine().prefs());
  update(payload);
  SaveDataTracker();
  CheckFinishAchievement();
}

void AchievementController::RegisterAllListener() {
  // Old registrations go first; otherwise every scene load would add another set and one event
  // would be handled several times.
  listeners_.Clear();
  shell::EventDispatcher& bus = shell::EventDispatcher::Instance();
  const auto listen = [&](EventID id, std::function<void(const shell::EventPayload&)> update) {
    listeners_.Add(bus.RegisterListener(id, [self = RefAs<AchievementController>(), update](const shell::EventPayload& p) {
      // The updates passed in use this and references into _tracker, so they may run only once the
      // controller is known to be alive.
      if (AchievementController* live = self.get()) live->OnEvent(update, p);
    }));
  };
  // The bests only grow; an event without an int payload leaves them.
  const auto best = [](int& counter) {
    // The reference stays valid because _tracker is a member that is assigned to, never moved
    // elsewhere.
    return [&counter](const shell::EventPayload& payload) {
      // The payload must hold exactly an int, as any_cast does not convert from other number
      // types. With the counter at 3, a payload of 2 leaves 3 and a payload of 5 gives 5.
      if (const int* value = std::any_cast<int>(&payload)) counter = std::max(counter, *value);
    };
  };
  // The count is read from the profile again instead of being raised by one, so a repeated event
  // does no harm. The profile therefore has to be updated before the event is sent. The skin and
  // decor listeners work the same way.
  listen(EventID::PASS_LEVEL, [this](const shell::EventPayload&) { _tracker.levelPass = CheckLevelPass(); });
  listen(EventID::OWN_BIRD_SKIN, [this](const shell::EventPayload&) { _tracker.birdSkin = BirdSkinOwn(); });
  listen(EventID::OWN_BRANCH_SKIN, [this](const shell::EventPayload&) { _tracker.branchSkin = BranchSkinOwn(); });
  listen(EventID::OWN_THEME_SKIN, [this](const shell::EventPayload&) { _tracker.themeSkin = ThemeSkinOwn(); });
  listen(EventID::UPSTAR_BIRD, best(_tracker.birdMaxStar));
  listen(EventID::OWN_DECOR, [this](const shell::EventPayload&) { _tracker.fullDecorPack = DecorPackOwn(); });
  listen(EventID::UPDATE_HAPPY_POINT, best(_tracker.maxHappyPoint));
}

bool AchievementController::Met(const AchievementDataRuntime& state) const {
  const AchievementTracker& t = _tracker;
  // All three kinds must reach the number: 10 bird skins, 10 branch skins and 9 themes do not
  // satisfy skins(10).
  const auto skins = [&](int least) { return t.birdSkin >= least && t.branchSkin >= least && t.themeSkin >= least; };
  switch (static_cast<AchievementId>(state.id)) {
    // levelPass is CurrentLevel - 1, so 101 here is reached at CurrentLevel 102.
    case AchievementId::Pass100LevelCampaign: return t.levelPass >= 101;
    case AchievementId::Pass500LevelCampaign: return t.levelPass >= 501;
    case AchievementId::Pass1000LevelCampaign: return t.levelPass >= 1001;
    case AchievementId::BirdBranchTheme5: return skins(5);
    case AchievementId::BirdBranchTheme10: return skins(10);
    case AchievementId::UpdateBirdStar1:
    case AchievementId::UpdateBirdStar2:
    case AchievementId::UpdateBirdStar3:
    case AchievementId::UpdateBirdStar4:
    case AchievementId::UpdateBirdStar5:
      // The needed stars come from the distance to the first id, so UpdateBirdStar3 needs 3. This
      // relies on the five ids being consecutive.
      return t.birdMaxStar >= state.id - static_cast<int>(AchievementId::UpdateBirdStar1) + 1;
    case AchievementId::OwnDecorPack1:
    case AchievementId::OwnDecorPack2:
    case AchievementId::OwnDecorPack3:
    case AchievementId::OwnDecorPack4:
    case AchievementId::OwnDecorPack5:
    case AchievementId::OwnDecorPack6:
    case AchievementId::OwnDecorPack7:
    case AchievementId::OwnDecorPack8:
      // OwnDecorPack1 reads index 0 and OwnDecorPack8 index 7, so these ids have to be consecutive
      // as well, in the order DecorPackOwn fills.
      return t.fullDecorPack[static_cast<size_t>(state.id - static_cast<int>(AchievementId::OwnDecorPack1))];
    case AchievementId::MaxHappyScore100: return t.maxHappyPoint >= 100;
    case AchievementId::MaxHappyScore500: return t.maxHappyPoint >= 500;
    case AchievementId::MaxHappyScore1000: return t.maxHappyPoint >= 1000;
  }
  // An id without a case above is never met.
  return false;
}

void AchievementController::CheckFinishAchievement() {
  for (AchievementDataRuntime& state : achievementData) {
    // Claimed achievements are left alone, and ids outside the known range are skipped before Met
    // casts them to the enum.
    if (state.isClaim || state.id < 0 || state.id >= kAchievementIdCount) continue;
    // The flag is only ever raised here. An achievement once met stays claimable even if the
    // counts drop later.
    if (Met(state)) state.isCanClaim = true;
  }
  SaveAchievementProgress();
}

// At CurrentLevel 1 nothing has been passed yet and the result is 0.
int AchievementController::CheckLevelPass() { return shell::UseProfile::Current().CurrentLevel() - 1; }

int AchievementController::BirdSkinOwn() {
  return CountOf(shell::StringHelper::OWNED_BIRD_SKIN, shell::UseProfile::Current().OwnedBirdSkin());
}

int AchievementController::BranchSkinOwn() {
  return CountOf(shell::StringHelper::OWNED_BRANCH_SKIN, shell::UseProfile::Current().OwnedBranchSkin());
}

int AchievementController::ThemeSkinOwn() {
  return CountOf(shell::StringHelper::OWNED_THEME, shell::UseProfile::Current().OwnedThemeSkin());
}

// Works by balance: a catalogue item adds 1 to its concept, an owned item takes 1 away, and a pack
// is full at exactly 0. With three items in concept 2 and two owned, the balance is 1 and packs[1]
// is false; the third item makes it true. Items are not matched one by one, so the owned list must
// name each item at most once.
std::array<bool, AchievementController::kDecorPacks> AchievementController::DecorPackOwn() {
  // One counter per concept, None included; pack i is concept i + 1
  // (Basic...). A concept value no counter has is left out.
  std::array<int, economy::kConceptTypeCount> missing{};
  const auto count = [&](int conceptType, int step) {
    // Keeps a stored or catalogue value outside the enum from indexing past the array.
    if (conceptType >= 0 && conceptType < economy::kConceptTypeCount) missing[static_cast<size_t>(conceptType)] += step;
  };
  if (const auto& catalogue = AchievementLinks::Of(engine::Engine::Current()).decorCatalogue) {
    for (economy::ConceptType conceptType : catalogue()) count(static_cast<int>(conceptType), 1);
  }
  const std::string owned = shell::UseProfile::Current().OwnedDecorItem();
  if (std::optional<Json> list = shell::ParseStoredJson(shell::StringHelper::OWNED_DECOR_ITEM, owned);
      list && list->is_array()) {
    for (const Json& key : *list) {
      int conceptType = -1;
      try {
        shell::ReadJsonNumber(key.at("conceptType"), conceptType);
      } catch (const std::exception&) {
        // An entry without a readable concept is passed over, and the rest of the list still
        // counts.
        continue;
      }
      count(conceptType, -1);
    }
  }
  std::array<bool, kDecorPacks> packs{};
  // The shift by one leaves out None at index 0, so missing needs at least one more counter than
  // there are packs.
  for (size_t i = 0; i < packs.size(); ++i) packs[i] = missing[i + 1] == 0;
  return packs;
}

void AchievementController::SaveDataTracker() {
  shell::UseProfile::Current().SetAchievementTracker(TrackerToJson(_tracker));
}

void AchievementController::SaveAchievementProgress() {
  shell::UseProfile::Current().SetAchievementProgress(ProgressToJson(achievementData));
}

const AchievementController::AchievementDataRuntime* AchievementController::Find(AchievementId id) const {
  // The result points into achievementData, so it must not be kept across a reload or anything
  // that adds entries.
  const auto found = std::find_if(achievementData.begin(), achievementData.end(),
                                  [&](const AchievementDataRuntime& state) { return state.id == static_cast<int>(id); });
  return found == achievementData.end() ? nullptr : &*found;
}

// ---- stored forms ----

std::string AchievementController::TrackerToJson(const AchievementTracker& tracker) {
  // These names are the stored format and must match those in ParseTracker. A name changed on one
  // side only would make the value fall back to its default without an error, as missing fields
  // are allowed.
  Json json = Json::object();
  json["levelPass"] = tracker.levelPass;
  json["birdSkin"] = tracker.birdSkin;
  json["branchSkin"] = tracker.branchSkin;
  json["themeSkin"] = tracker.themeSkin;
  json["birdMaxStar"] = tracker.birdMaxStar;
  json["fullDecorPack"] = Json::array();
  for (bool full : tracker.fullDecorPack) json["fullDecorPack"].push_back(full);
  json["maxHappyPoint"] = tracker.maxHappyPoint;
  return shell::DumpJson(json);
}

std::optional<AchievementController::AchievementTracker> AchievementController::ParseTracker(std::string_view text,
                                                                                             std::string* error) {
  try {
    const Json json = Json::parse(text);
    if (!json.is_object()) throw std::invalid_argument("not an object");
    // Filled as a local and returned only when complete, so a failure halfway never hands out a
    // partly read tracker.
    AchievementTracker tracker;
    ReadIfPresent(json, "levelPass", tracker.levelPass);
    ReadIfPresent(json, "birdSkin", tracker.birdSkin);
    ReadIfPresent(json, "branchSkin", tracker.branchSkin);
    ReadIfPresent(json, "themeSkin", tracker.themeSkin);
    ReadIfPresent(json, "birdMaxStar", tracker.birdMaxStar);
    ReadIfPresent(json, "maxHappyPoint", tracker.maxHappyPoint);
    if (const auto packs = json.find("fullDecorPack"); packs != json.end()) {
      if (!packs->is_array()) throw std::invalid_argument("fullDecorPack is not a list");
      // A list of another length keeps what fits; the rest reads as not full.
      for (size_t i = 0; i < packs->size() && i < tracker.fullDecorPack.size(); ++i) {
        // An entry that is no boolean throws, which rejects the whole tracker and not just this
        // pack.
        tracker.fullDecorPack[i] = (*packs)[i].get<bool>();
      }
    }
    return tracker;
  } catch (const std::exception& failure) {
    // The caller may pass no error string; the failure then shows only as nullopt.
    if (error) *error = failure.what();
    return std::nullopt;
  }
}

std::string AchievementController::ProgressToJson(const std::vector<AchievementDataRuntime>& states) {
  Json list = Json::array();
  for (const AchievementDataRuntime& state : states) {
    Json rewards = Json::array();
    for (const AchievementRewardRuntime& reward : state.rewardList) {
      Json entry = Json::object();
      // Stored as a number, as is the achievement id below, so renumbering either enum would
      // change the meaning of existing saves.
      entry["giftType"] = static_cast<int>(reward.giftType);
      entry["Icon"] = reward.Icon;
      entry["RewardAnim"] = reward.RewardAnim;
      entry["amount"] = reward.amount;
      rewards.push_back(std::move(entry));
    }
    Json entry = Json::object();
    entry["id"] = state.id;
    entry["isClaim"] = state.isClaim;
    entry["isCanClaim"] = state.isCanClaim;
    entry["Icon"] = state.Icon;
    entry["textDescription"] = state.textDescription;
    entry["rewardList"] = std::move(rewards);
    list.push_back(std::move(entry));
  }
  return shell::DumpJson(list);
}

std::optional<std::vector<AchievementController::AchievementDataRuntime>> AchievementController::ParseProgress(
    std::string_view text, std::string* error) {
  try {
    const Json list = Json::parse(text);
    if (!list.is_array()) throw std::invalid_argument("not a list");
    std::vector<AchievementDataRuntime> states;
    // One bad entry throws and discards the whole list, claim flags included; InitAchievementData
    // then fills it again from the database.
    for (const Json& entry : list) {
      AchievementDataRuntime state;
      // The id is required, since states are matched to the database by it. The flags, icon and
      // text may be missing.
      shell::ReadJsonField(entry.at("id"), state.id);
      ReadIfPresent(entry, "isClaim", state.isClaim);
      ReadIfPresent(entry, "isCanClaim", state.isCanClaim);
      ReadIfPresent(entry, "Icon", state.Icon);
      ReadIfPresent(entry, "textDescription", state.textDescription);
      if (const auto rewards = entry.find("rewardList"); rewards != entry.end()) {
        if (!rewards->is_array()) throw std::invalid_argument("rewardList is not a list");
        for (const Json& stored : *rewards) {
          AchievementRewardRuntime reward;
          int kind = 0;
          shell::ReadJsonField(stored.at("giftType"), kind);
          // The number is turned into a name and back to find out whether it is a real reward
          // kind; a cast alone would accept any int.
          if (!economy::GiftTypeFromName(economy::GiftTypeName(static_cast<economy::GiftType>(kind)))) {
            throw std::invalid_argument("giftType names no reward kind");
          }
          reward.giftType = static_cast<economy::GiftType>(kind);
          // Type and amount are required because Claim pays out from them. Icon and animation are
          // optional.
          shell::ReadJsonField(stored.at("amount"), reward.amount);
          ReadIfPresent(stored, "Icon", reward.Icon);
          ReadIfPresent(stored, "RewardAnim", reward.RewardAnim);
          state.rewardList.push_back(std::move(reward));
        }
      }
      states.push_back(std::move(state));
    }
    return states;
  } catch (const std::exception& failure) {
    if (error) *error = failure.what();
    return std::nullopt;
  }
}

}  // namespace progression
