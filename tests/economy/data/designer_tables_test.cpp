// The shipped designer tables of the economy: each loads whole, and every
// reference between them and to the sprites, content packs, store prices and
// texts resolves.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "economy/data/data_pieces_and_coin.h"
#include "economy/economy_templates.h"
#include "economy/packs/iap_pack.h"
#include "economy/rewards/accumulation_reward_database.h"
#include "economy/rewards/gift_database.h"
#include "economy/shop/currency_pack_database.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/set_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/data/json.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/store/local_store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "shell/content_packs/asset_bundle_database.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/shell_templates.h"
#include "support/log_capture.h"

namespace economy {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::set<std::string> SpriteNames() {
  std::set<std::string> names;
  const engine::Json table = engine::Json::parse(ReadFile(PERCHLINE_RESOURCES_DIR "/sprites.json"));
  for (const auto& [name, drawing] : table.items()) names.insert(name);
  return names;
}

// The keys of one language's table.
std::set<std::string> TextKeys(const std::string& file) {
  std::set<std::string> keys;
  std::istringstream lines(ReadFile(std::string(PERCHLINE_RESOURCES_DIR) + "/" + file));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    keys.insert(line.substr(0, line.find('\t')));
  }
  return keys;
}

class DesignerTablesTest : public ::testing::Test {
 protected:
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }
  DesignerTablesTest() : app(Options()) {
    app.engine().scenes().Register("Scene", [](engine::Engine& e) { e.CreateObject("Main Camera"); });
    app.Boot("Scene");
  }

  test_support::LogCapture log{engine::Log::Level::kWarning};
  engine::HeadlessApp app;
  const std::set<std::string> sprites = SpriteNames();
};

TEST_F(DesignerTablesTest, EveryTableLoadsWithEveryRow) {
  engine::Engine& e = app.engine();
  EXPECT_FALSE(GiftDatabase::Of(e).giftList.empty());
  EXPECT_FALSE(IAPDatabase::Of(e).lstPacksInapp.empty());
  EXPECT_FALSE(IAPDatabase::Of(e).lstPacksNotInapp.empty());
  EXPECT_FALSE(BirdSkinDatabase::Of(e).listBirdSkinData.empty());
  EXPECT_FALSE(BranchSkinDatabase::Of(e).listBranchSkinData.empty());
  EXPECT_FALSE(ThemeSkinDatabase::Of(e).listThemeSkinData.empty());
  EXPECT_FALSE(SetSkinDatabase::Of(e).listSetSkin.empty());
  EXPECT_FALSE(CurrencyPackDatabase::Of(e).listPack.empty());
  EXPECT_FALSE(DataPiecesAndCoin::Of(e).lsRewardInCampain.empty());
  EXPECT_FALSE(DataPiecesAndCoin::Of(e).infoPiece.empty());
  EXPECT_FALSE(AccumulationRewardDatabase::Of(e).listAccumulationReward.empty());
  store::LocalStore localStore(e);
  EXPECT_FALSE(localStore.catalogue().empty());
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(DesignerTablesTest, EveryRewardKindHasARowWhoseIconAndContentExist) {
  const GiftDatabase& gifts = GiftDatabase::Of(app.engine());
  const shell::AssetBundleDatabase packs = shell::AssetBundleDatabase::Load(app.engine().resources());
  for (int v = 1; v <= 361; ++v) {
    if (v == 4) continue;
    const auto kind = static_cast<GiftType>(v);
    SCOPED_TRACE(GiftTypeName(kind));
    const Gift* gift = gifts.GetGift(kind);
    ASSERT_NE(gift, nullptr);
    EXPECT_TRUE(sprites.count(gift->giftSprite)) << gift->giftSprite;
    if (gift->AssetBundleContent.contentName.empty()) continue;
    bool found = false;
    for (const shell::AssetBundleData& pack : packs.allData) {
      if (pack.packId != gift->AssetBundleContent.packId) continue;
      const auto* content = pack.FindContent(gift->AssetBundleContent.contentName);
      found = content && content->isGiftDBParse;
    }
    EXPECT_TRUE(found) << "a content the pack loads as a reward icon";
  }
}

// Every skin a catalogue sells is sold by the pack its row names, for the
// row's way of buying, and every pack's contents name real things.
TEST_F(DesignerTablesTest, SkinsAndPacksReferToEachOther) {
  engine::Engine& e = app.engine();
  IAPDatabase& packs = IAPDatabase::Of(e);
  const auto sells = [](const IAPPack* pack, GiftType kind) { return pack && pack->GetAmount(kind) > 0; };
  const auto check = [&](TypeBuy way, TypePackIAP type, GiftType kind) {
    SCOPED_TRACE(GiftTypeName(kind));
    switch (way) {
      case TypeBuy::Inapp:
      case TypeBuy::Limited:
        EXPECT_TRUE(sells(packs.GetPack(type), kind)) << TypePackIAPName(type);
        break;
      case TypeBuy::Video:
      case TypeBuy::SpecialVideo:
      case TypeBuy::Free: {
        const IAPPack* pack = packs.GetPackNotInapp(type);
        EXPECT_TRUE(sells(pack, kind)) << TypePackIAPName(type);
        if (pack) {
          EXPECT_EQ(pack->typeBuy, way);
        }
        break;
      }
      default:
        break;  // given by the event games themselves
    }
  };
  for (const BirdSkinData& row : BirdSkinDatabase::Of(e).listBirdSkinData) {
    check(row.typeBuy, row.typePack, row.birdType);
    EXPECT_EQ(GiftDatabase::BirdSkinOf(row.birdType), row.birdSkin) << GiftTypeName(row.birdType);
  }
  for (const BranchSkinData& row : BranchSkinDatabase::Of(e).listBranchSkinData) {
    check(row.typeBuy, row.typePack, row.branchType);
    EXPECT_EQ(GiftDatabase::BranchIdOf(row.branchType), row.id);
    for (TypeBranch look : {TypeBranch::Branch_4, TypeBranch::Branch_5, TypeBranch::Branch_6}) {
      const std::string& icon = row.BranchOf(look).icon;
      if (!icon.empty()) {
        EXPECT_TRUE(sprites.count(icon)) << icon;
      }
    }
  }
  for (const ThemeSkinData& row : ThemeSkinDatabase::Of(e).listThemeSkinData) {
    check(row.typeBuy, row.typePack, row.themeType);
    EXPECT_EQ(GiftDatabase::ThemeIdOf(row.themeType), row.id);
    if (!row.icon.empty()) {
      EXPECT_TRUE(sprites.count(row.icon)) << row.icon;
    }
  }

  store::LocalStore localStore(e);
  for (const std::vector<IAPPack>* list : {&packs.lstPacksInapp, &packs.lstPacksNotInapp}) {
    for (const IAPPack& pack : *list) {
      SCOPED_TRACE(TypePackIAPName(pack.type));
      EXPECT_TRUE(sprites.count(pack.icon)) << pack.icon;
      for (const PackContent& item : pack.itemsResult) {
        if (std::optional<BirdSkin> skin = GiftDatabase::BirdSkinOf(item.type)) {
          EXPECT_NE(BirdSkinDatabase::Of(e).GetBirdSkinData(*skin), nullptr) << GiftTypeName(item.type);
        } else if (std::optional<int> branch = GiftDatabase::BranchIdOf(item.type)) {
          EXPECT_NE(BranchSkinDatabase::Of(e).GetBranchSkinData(*branch), nullptr) << GiftTypeName(item.type);
        } else if (std::optional<int> theme = GiftDatabase::ThemeIdOf(item.type)) {
          EXPECT_NE(ThemeSkinDatabase::Of(e).GetThemeData(*theme), nullptr) << GiftTypeName(item.type);
        }
      }
      if (list != &packs.lstPacksInapp) {
        EXPECT_NE(pack.typeBuy, TypeBuy::Inapp);
        continue;
      }
      EXPECT_EQ(pack.typeBuy, TypeBuy::Inapp);
      EXPECT_FALSE(pack.defaultPrice.empty());
      EXPECT_TRUE(localStore.catalogue().count(pack.ProductID())) << pack.ProductID();
      if (pack.isSale) {
        EXPECT_TRUE(localStore.catalogue().count(pack.ProductID_Origin())) << pack.ProductID_Origin();
      }
    }
  }
}

TEST_F(DesignerTablesTest, ShopRowsSetsAndCampaignStepsReferToRealRows) {
  engine::Engine& e = app.engine();
  IAPDatabase& packs = IAPDatabase::Of(e);
  for (const CurrencyPackData& row : CurrencyPackDatabase::Of(e).listPack) {
    SCOPED_TRACE(TypePackIAPName(row.originaTypePack));
    if (row.typeBuy == TypeBuy::Inapp) {
      ASSERT_NE(packs.GetPack(row.originaTypePack), nullptr);
      ASSERT_NE(packs.GetPack(row.offerTypePack), nullptr);
      EXPECT_GT(row.GetOfferQuantityReward(), row.GetOriginalQuantityReward()) << "the first purchase gives more";
    } else {
      const IAPPack* pack = packs.GetPackNotInapp(row.originaTypePack);
      ASSERT_NE(pack, nullptr);
      EXPECT_EQ(pack->typeBuy, row.typeBuy);
    }
    EXPECT_GT(row.GetOriginalQuantityReward(), 0);
  }
  for (const SetSkin& set : SetSkinDatabase::Of(e).listSetSkin) {
    const SetSkinData parts = SetSkinDatabase::Of(e).GetSetSkinData(set);
    EXPECT_TRUE(parts.bird && parts.branch && parts.theme) << static_cast<int>(set.theme);
  }
  const DataPiecesAndCoin& rewards = DataPiecesAndCoin::Of(e);
  for (const RewardInCampain& step : rewards.lsRewardInCampain) {
    if (step.pieceBird.numberOfPieces > 0) {
      EXPECT_NE(rewards.Piece(step.pieceBird.idBird), nullptr) << step.level;
    }
  }
  for (const InfoPiece& info : rewards.infoPiece) {
    EXPECT_TRUE(sprites.count(info.thumnailPieces)) << info.thumnailPieces;
    EXPECT_TRUE(sprites.count(info.iconInShop)) << info.iconInShop;
  }
}

// Every checkpoint gives skins that are earned by one ad (the shop lists only
// those), each named by one checkpoint, and the branch and theme catalogues
// hold the row of id 0 the bar shows when a checkpoint has no such skin.
TEST_F(DesignerTablesTest, CheckpointsGiveSkinsForOneAdEachOnce) {
  engine::Engine& e = app.engine();
  const AccumulationRewardDatabase& table = AccumulationRewardDatabase::Of(e);
  const BirdSkinDatabase& birds = BirdSkinDatabase::Of(e);
  const BranchSkinDatabase& branches = BranchSkinDatabase::Of(e);
  const ThemeSkinDatabase& themes = ThemeSkinDatabase::Of(e);
  ASSERT_EQ(table.Checkpoints().size(), table.listAccumulationReward.size());
  EXPECT_GT(table.Checkpoints().front().level, AccumulationRewardDatabase::kLevelStartDefault);
  std::set<GiftType> named;
  for (const AccumulationRewardData& row : table.listAccumulationReward) {
    SCOPED_TRACE(row.id);
    EXPECT_TRUE(row.birdType != GiftType::None || row.branchType != GiftType::None || row.themeType != GiftType::None);
    if (row.birdType != GiftType::None) {
      const BirdSkinData* bird = birds.GetBirdSkinData(row.birdType);
      ASSERT_NE(bird, nullptr) << GiftTypeName(row.birdType);
      EXPECT_EQ(bird->typeBuy, TypeBuy::Video);
      EXPECT_TRUE(named.insert(row.birdType).second);
    }
    if (row.branchType != GiftType::None) {
      const BranchSkinData* branch = branches.GetBranchSkinData(row.branchType);
      ASSERT_NE(branch, nullptr) << GiftTypeName(row.branchType);
      EXPECT_EQ(branch->typeBuy, TypeBuy::Video);
      EXPECT_TRUE(named.insert(row.branchType).second);
    }
    if (row.themeType != GiftType::None) {
      const ThemeSkinData* theme = themes.GetThemeData(row.themeType);
      ASSERT_NE(theme, nullptr) << GiftTypeName(row.themeType);
      EXPECT_EQ(theme->typeBuy, TypeBuy::Video);
      EXPECT_TRUE(named.insert(row.themeType).second);
    }
  }
  // Every skin for one ad unlocks at some checkpoint, so no shop cell stays
  // locked for good.
  for (const BirdSkinData& row : birds.listBirdSkinData) {
    if (row.typeBuy == TypeBuy::Video) {
      EXPECT_TRUE(named.count(row.birdType)) << GiftTypeName(row.birdType);
    }
  }
  for (const BranchSkinData& row : branches.listBranchSkinData) {
    if (row.typeBuy == TypeBuy::Video) {
      EXPECT_TRUE(named.count(row.branchType)) << GiftTypeName(row.branchType);
    }
  }
  for (const ThemeSkinData& row : themes.listThemeSkinData) {
    if (row.typeBuy == TypeBuy::Video) {
      EXPECT_TRUE(named.count(row.themeType)) << GiftTypeName(row.themeType);
    }
  }
  EXPECT_NE(branches.GetBranchSkinData(0), nullptr);
  EXPECT_NE(themes.GetThemeData(0), nullptr);
}

// The economy's popups are built headless; every sprite they draw is
// shipped and every text they show is in all fifteen languages.
TEST_F(DesignerTablesTest, ThePopupsDrawOnlyShippedSpritesAndTexts) {
  engine::Engine& e = app.engine();
  shell::RegisterShellTemplates(e);
  RegisterEconomyTemplates(e);
  std::vector<std::string> tables = {"Localization.tsv"};
  for (const char* language : {"Arabic", "Chinese", "French", "German", "Indonesian", "Italian", "Japanese", "Korean",
                               "Portuguese", "Russian", "Spanish", "Thai", "Turkish", "Vietnamese"}) {
    tables.push_back(std::string("Localization-") + language + ".tsv");
  }
  const std::set<std::string> english = TextKeys(tables.front());
  for (const std::string& table : tables) {
    const std::set<std::string> keys = TextKeys(table);
    for (const char* key : {"s_buy", "s_cancel", "s_confirm_purchase", "s_congratulations", "s_go_to_home", "s_shop",
                            "s_coins", "s_gems", "s_one_time_offer", "s_noads_moment", "s_need_more_gem",
                            "s_turnsremain", "s_claimnow"}) {
      EXPECT_TRUE(keys.count(key)) << table << ": " << key;
    }
  }
  for (std::string_view path : {shell::PathTemplates::REWARD_IAP_BOX, shell::PathTemplates::CURRENCY_SHOP_BOX}) {
    SCOPED_TRACE(std::string(path));
    engine::Object* top = e.resources().Instantiate(path);
    ASSERT_NE(top, nullptr);
    std::vector<engine::Object*> stack = {top};
    int images = 0;
    while (!stack.empty()) {
      engine::Object* o = stack.back();
      stack.pop_back();
      for (engine::Object* child : o->children()) stack.push_back(child);
      if (auto* image = o->GetComponent<ui::Image>(); image && !image->sprite.empty()) {
        ++images;
        EXPECT_TRUE(sprites.count(image->sprite)) << o->name() << ": " << image->sprite;
      }
      if (auto* text = o->GetComponent<ui::Text>(); text && text->text.rfind("s_", 0) == 0) {
        ADD_FAILURE() << o->name() << " shows an unresolved key " << text->text;
      }
    }
    EXPECT_GT(images, 3);
  }
  EXPECT_TRUE(english.count("s_shop"));
}

}  // namespace
}  // namespace economy
