#include "economy/skins/bird_skin_database.h"

#include <algorithm>

#include "economy/data/table_json.h"
#include "shell/profile/use_profile.h"

namespace economy {
namespace {

using shell::Json;

BirdSkinData ReadRow(const Json& row) {
  BirdSkinData data;
  const Json& key = row.at("birdSkin");
  data.birdSkin = BirdSkin(key.at("idBird").get<int>(), key.at("idSkin").get<int>());
  data.birdType = table_json::ReadName(row, "birdType", &GiftTypeFromName);
  data.typeBuy = table_json::ReadName(row, "typeBuy", &TypeBuyFromName);
  data.timeWatch = row.value("timeWatch", 0);
  data.typePack = table_json::ReadName(row, "typePack", &TypePackIAPFromName);
  data.inSet = row.value("inSet", false);
  if (row.contains("themeType")) data.themeType = table_json::ReadName(row, "themeType", &ThemeTypeFromName);
  data.animation = row.value("animation", std::string());
  data.icon = row.value("icon", std::string());
  return data;
}

using skin_catalogue::LastMatch;

bool Contains(const std::vector<BirdSkin>& list, const BirdSkin& key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

}  // namespace

std::optional<BirdSkinDatabase> BirdSkinDatabase::Parse(std::string_view text, std::string* error) {
  return table_json::ParseTable(kResourceName, text, "listBirdSkinData", &BirdSkinDatabase::listBirdSkinData, &ReadRow,
                                error);
}

std::vector<BirdSkin> BirdSkinDatabase::OwnedList(const shell::UseProfile& profile) {
  return shell::ReadJsonList<BirdSkin>(shell::StringHelper::OWNED_BIRD_SKIN, profile.OwnedBirdSkin());
}

std::vector<BirdSkin> BirdSkinDatabase::CurrentList(const shell::UseProfile& profile) {
  return shell::ReadJsonList<BirdSkin>(shell::StringHelper::CURRENT_BIRD_SKIN, profile.CurrentBirdSkin());
}

const BirdSkinData* BirdSkinDatabase::GetBirdSkinData(const BirdSkin& key) const {
  return LastMatch(listBirdSkinData, [&](const BirdSkinData& row) { return row.birdSkin == key; });
}

const BirdSkinData* BirdSkinDatabase::GetBirdSkinData(TypePackIAP typePack) const {
  return LastMatch(listBirdSkinData, [&](const BirdSkinData& row) { return row.typePack == typePack; });
}

const BirdSkinData* BirdSkinDatabase::GetBirdSkinData(GiftType birdType) const {
  return LastMatch(listBirdSkinData, [&](const BirdSkinData& row) { return row.birdType == birdType; });
}

const BirdSkinData* BirdSkinDatabase::GetBirdSkinData(int idBird, int idSkin) const {
  return GetBirdSkinData(BirdSkin(idBird, idSkin));
}

bool BirdSkinDatabase::OwnedBirdSkin(const BirdSkin& key) const {
  return Contains(OwnedList(shell::UseProfile::Current()), key);
}

bool BirdSkinDatabase::OwnedBirdSkin(TypePackIAP typePack) const {
  const std::vector<BirdSkin> owned = OwnedList(shell::UseProfile::Current());
  return std::any_of(listBirdSkinData.begin(), listBirdSkinData.end(), [&](const BirdSkinData& row) {
    return row.typePack == typePack && Contains(owned, row.birdSkin);
  });
}

bool BirdSkinDatabase::OwnedBirdSkin(GiftType birdType) const {
  const std::vector<BirdSkin> owned = OwnedList(shell::UseProfile::Current());
  return std::any_of(listBirdSkinData.begin(), listBirdSkinData.end(), [&](const BirdSkinData& row) {
    return row.birdType == birdType && Contains(owned, row.birdSkin);
  });
}

bool BirdSkinDatabase::HasUsedBirdSkin(const BirdSkin& key) const {
  return Contains(CurrentList(shell::UseProfile::Current()), key);
}

}  // namespace economy
