/*
 * Builds a developer screen that registers or logs in numbered test accounts over a second backend
 * session, so the session the game plays on keeps its own login. A click on a button first copies
 * the typed fields into the panel and then calls one action. The two run buttons go through
 * StartRun, which checks the settings and starts a routine that sends one account per step; the
 * answers come later, in callbacks that chain registration, login and display name. OnCreated has
 * to come before runs and logins, since it loads the settings and opens the session they share.
 */
#include "devtools/panels/login_clone.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "online/user_segment_config.h"
#include "platform/cloud/cloud_client.h"
#include "platform/cloud/http_cloud_client.h"
#include "platform/cloud/local_cloud_client.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace devtools {
namespace {

using engine::Log;
using engine::Object;
using ui::Vec2;

constexpr const char* kStoreId = "Config";

// An unset variable reads as an empty string, so callers test one case for both unset and blank.
// The text is copied at once because a later change to the environment may invalidate the pointer
// getenv returns.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// Gives "name: message", or the bare code name when there is no message, so the line does not end
// in a loose colon.
std::string ErrorText(const cloud::CloudError& error) {
  return std::string(cloud::ErrorCodeName(error.code)) + (error.message.empty() ? "" : ": " + error.message);
}

ui::Text* Label(Object& parent, std::string name, std::string text, Vec2 size, Vec2 position, int fontSize = 36) {
  Object* o = ui::CreateUiObject(parent, std::move(name), {0.5f, 1}, size, position);
  ui::Text* label =
      ui::AddText(*o, std::move(text), fontSize, engine::Color::White(), ui::TextAnchor::kMiddleLeft, true);
  // A caption takes no part in hit testing, so one that overlaps a button does not swallow its
  // click.
  label->raycastTarget = false;
  return label;
}

// Fields that share a row are placed 500 apart and are 460 wide, which leaves a gap of 40; a wider
// field needs new positions in the scene builder.
ui::InputField* Field(Object& parent, std::string name, std::string placeholder, Vec2 position,
                      ui::InputField::ContentType type) {
  ui::InputField* field =
      ui::CreateInputField(parent, std::move(name), std::move(placeholder), {460, 84}, {0.5f, 1}, position);
  field->contentType = type;
  return field;
}

ui::Button* Button(Object& parent, std::string name, std::string label, const char* sprite, Vec2 position) {
  return ui::CreateButton(parent, std::move(name), sprite, std::move(label), {300, 90}, {0.5f, 1}, position);
}

void BuildLoginCloneScene(engine::Engine& e) {
  e.CreateObject("Main Camera");
  Object* canvas = ui::CreateCanvas(e, "LoginCloneUI", ui::RenderMode::kScreenSpaceCamera, "Default", 0);
  ui::AddImage(*ui::CreateStretched(*canvas, "Backdrop"), "panel_dark");
  Label(*canvas, "Title", "Test accounts", {560, 90}, {-200, -70}, 54);
  ui::Button* back = Button(*canvas, "BackBtn", "Back", "button_grey", {340, -70});

  Label(*canvas, "RunsCaption", "Numbered accounts, one every 5 s", {1000, 60}, {0, -170});
  ui::Button* registerRun = Button(*canvas, "RegisterRunBtn", "Register all", "button_green", {-170, -250});
  ui::Button* loginRun = Button(*canvas, "LoginRunBtn", "Log in all", "button_blue", {170, -250});

  Label(*canvas, "OneCaption", "One account", {1000, 60}, {0, -360});
  using Type = ui::InputField::ContentType;
  ui::InputField* email = Field(*canvas, "EmailField", "e-mail", {-250, -440}, Type::kEmailAddress);
  ui::InputField* password = Field(*canvas, "PasswordField", "password", {250, -440}, Type::kPassword);
  ui::InputField* name = Field(*canvas, "UserNameField", "user name", {-250, -540}, Type::kAlphanumeric);
  ui::Button* registerOne = Button(*canvas, "RegisterBtn", "Register", "button_green", {-330, -650});
  ui::Button* login = Button(*canvas, "LoginBtn", "Log in", "button_blue", {0, -650});
  ui::Button* config = Button(*canvas, "ConfigBtn", "Title config", "button_purple", {330, -650});
  ui::Button* play = Button(*canvas, "GamePlayBtn", "Gameplay", "button_orange", {0, -760});
  ui::Text* status = Label(*canvas, "Status", "", {1000, 60}, {0, -860}, 32);

  auto* panel = canvas->AddComponentWith<LoginClone>([&](LoginClone& p) {
    p.emailField = email->RefAs<ui::InputField>();
    p.passwordField = password->RefAs<ui::InputField>();
    p.userNameField = name->RefAs<ui::InputField>();
    p.status = status->RefAs<ui::Text>();
  });
  // Listeners hold this handle instead of the raw pointer, so a click that arrives after the panel
  // is gone finds null and does nothing.
  const engine::Ref<LoginClone> self = panel->RefAs<LoginClone>();
  // The outer lambda may capture by reference because it is used up inside this function. The
  // listener outlives the function, so it copies the handle and the action.
  const auto on = [&](ui::Button* button, auto action) {
    panel->Keep(button->onClick.AddPersistentListener([self, action] {
      if (LoginClone* p = self.get()) {
        p->ReadFields();
        action(*p);
      }
    }));
  };
  on(registerRun, [](LoginClone& p) { p.OnButton(); });
  on(loginRun, [](LoginClone& p) { p.OnbtnLogginAndPvPScore(); });
  on(registerOne, [](LoginClone& p) { p.HandelRegister(); });
  on(login, [](LoginClone& p) { p.LoginWithEmail(); });
  on(config, [](LoginClone& p) { p.GetTest(); });
  on(play, [](LoginClone& p) { p.ChangeSence(); });
  on(back, [](LoginClone& p) { p.Back(); });
}

}  // namespace

// ---- settings ----------------------------------------------------------------

LoginCloneSettings LoginCloneSettings::FromEnvironment() {
  LoginCloneSettings settings;
  // A blank variable counts as unset and leaves the default from the header in place.
  if (std::string prefix = Variable(kAccountPrefixVariable); !prefix.empty()) settings.accountPrefix = prefix;
  if (std::string domain = Variable(kMailDomainVariable); !domain.empty()) settings.mailDomain = domain;
  // Assigned without a test because there is no default to keep: an unset variable leaves the
  // prefix empty, and Problem then holds back the runs.
  settings.passwordPrefix = Variable(kPasswordPrefixVariable);
  return settings;
}

// Returns the first problem found, the password prefix before the names. FromEnvironment cannot
// produce an empty account prefix or domain, so the second check covers settings filled in by
// other code.
std::optional<std::string> LoginCloneSettings::Problem() const {
  // Comparing with '0' and '9' keeps the result independent of the locale and refuses a negative
  // char without a cast.
  const bool sixDigits = passwordPrefix.size() == 6 &&
                         std::all_of(passwordPrefix.begin(), passwordPrefix.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!sixDigits) return std::string("the test-account password prefix is not set (six digits in ") +
                         kPasswordPrefixVariable + ")";
  if (accountPrefix.empty() || mailDomain.empty()) return std::string("the test-account prefix or mail domain is empty");
  return std::nullopt;
}

std::string LoginCloneSettings::UserName(int number) const { return accountPrefix + std::to_string(number); }
std::string LoginCloneSettings::Email(int number) const {
  return accountPrefix + std::to_string(number) + "@" + mailDomain;
}
// Six prefix digits and a six-digit account number make twelve digits. A login run needs the same
// prefix the accounts were registered with.
std::string LoginCloneSettings::Password(int number) const { return passwordPrefix + std::to_string(number); }

// ---- panel ---------------------------------------------------------------------

std::unique_ptr<cloud::CloudClient> LoginClone::NewSession(engine::Engine& engine) {
  // The concrete type of the game's client decides how a second session reaches the same backend:
  // by the same address for a server, by sharing the core for an embedded one.
  cloud::CloudClient& game = cloud::CloudClient::Of(engine);
  if (auto* server = dynamic_cast<cloud::HttpCloudClient*>(&game)) {
    return std::make_unique<cloud::HttpCloudClient>(engine, server->serverUrl());
  }
  if (auto* embedded = dynamic_cast<cloud::LocalCloudClient*>(&game)) {
    if (std::shared_ptr<cloud::BackendCore> core = embedded->sharedCore()) {
      return std::make_unique<cloud::LocalCloudClient>(engine, std::move(core));
    }
  }
  // Null covers an unknown client type and an embedded client with no core to share. Callers have
  // to test for it.
  return nullptr;
}

// alive_ is declared last and so destroyed first: the weak pointers held by callbacks expire
// before client_ is torn down. Keep it below client_ in the class.
LoginClone::~LoginClone() { *alive_ = false; }

void LoginClone::OnCreated() {
  // Replaces whatever the settings held before creation, so values set by hand must be set after
  // this.
  settings = LoginCloneSettings::FromEnvironment();
  client_ = NewSession(engine());
  if (!client_) Log::Error("LoginClone: the game's backend takes no second session");
}

void LoginClone::ReadFields() {
  if (ui::InputField* f = emailField.get()) TakeUserEmail(f->text());
  if (ui::InputField* f = passwordField.get()) TakeUserPass(f->text());
  if (ui::InputField* f = userNameField.get()) TakeUserName(f->text());
}

std::string LoginClone::testPlayerId() const { return client_ ? client_->playerId() : std::string(); }

void LoginClone::SetStatus(std::string line) {
  if (ui::Text* t = status.get()) t->text = std::move(line);
}

// Both ends are included: Random(0, 98) has 99 outcomes. low must not exceed high.
int LoginClone::Random(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

bool LoginClone::OnButton() { return StartRun(Run::kRegister); }
bool LoginClone::OnbtnLogginAndPvPScore() { return StartRun(Run::kLogin); }

bool LoginClone::StartRun(Run run) {
  // Checked before the current routine is touched, so a refused start leaves a run in progress
  // going.
  if (const std::optional<std::string> problem = settings.Problem()) {
    Log::Error("LoginClone: " + *problem);
    SetStatus("Not started: " + *problem);
    return false;
  }
  if (!client_) return false;
  // One run at a time: a second start takes over from the first and counts
  // from the beginning again.
  routine_.Stop();
  coutn = kFirstAccount;
  run_ = run;
  routine_ = StartRoutine(Steps(run));
  SetStatus(run == Run::kRegister ? "Registering" : "Logging in");
  return true;
}

// The wait comes first, so the first request leaves 5 s after the start. The number is raised
// before use, so 200000 is a starting point and the accounts are 200001 to 200100, a hundred in
// about 500 s. Answers are not awaited: a failed account is logged by its callback and the run
// moves on.
engine::Routine LoginClone::Steps(Run run) {
  while (true) {
    co_await engine::Wait{kStepSeconds};
    coutn += 1;
    if (run == Run::kRegister) {
      Register(coutn);
    } else {
      Login(coutn);
    }
    SetStatus("Account " + std::to_string(coutn));
    if (coutn >= kLastAccount) {
      Log::Error("==============1000OK");
      // running() reads run_, so this is what marks the run as finished; coutn keeps its last
      // value until the next start.
      run_.reset();
      co_return;
    }
  }
}

void LoginClone::Register(int number) {
  cloud::RegisterPlayFabUserRequest request{settings.Email(number), settings.Password(number),
                                            settings.UserName(number)};
  std::weak_ptr<bool> alive = alive_;
  client_->RegisterPlayFabUser(
      request,
      [this, alive, number](const cloud::LoginResult&) {
        if (alive.expired()) return;
        // Uses the captured number because coutn may have moved on by the time the answer arrives,
        // and would then name a later account.
        Login(number);
        Log::Error("==============HandelRegister100");
      },
      [](const cloud::CloudError& error) { Log::Error("noOK" + ErrorText(error)); });
}

// Both runs meet here: the login run calls it directly, the registration run from its success
// callback.
void LoginClone::Login(int number) {
  cloud::LoginWithEmailAddressRequest request{settings.Email(number), settings.Password(number)};
  std::weak_ptr<bool> alive = alive_;
  client_->LoginWithEmailAddress(
      request,
      [this, alive](const cloud::LoginResult&) {
        if (!alive.expired()) SendDisplayName();
      },
      [](const cloud::CloudError& error) { Log::Error("noOK" + ErrorText(error)); });
}

// The request names no account and relies on the login of client_, so it is sent from the login's
// success callback.
void LoginClone::SendDisplayName() {
  cloud::UpdateUserTitleDisplayNameRequest request{settings.displayPrefix + std::to_string(Random(0, 9999))};
  std::weak_ptr<bool> alive = alive_;
  client_->UpdateUserTitleDisplayName(
      request,
      [this, alive] {
        if (alive.expired()) return;
        // StartRun does not reset this count, so it adds up over several runs until it reaches
        // 100.
        if (count < kMaxNames) ++count;
        Log::Error("==============HandleSendData");
      },
      nullptr);
}

void LoginClone::HandelRegister() {
  if (!client_) return;
  cloud::RegisterPlayFabUserRequest request{userEmail, userPass,
                                            settings.userNamePrefix + std::to_string(Random(0, 98))};
  // These callbacks capture nothing of the panel, so they need no alive check.
  client_->RegisterPlayFabUser(
      request, [](const cloud::LoginResult&) { Log::Error("ok"); },
      [](const cloud::CloudError& error) { Log::Error("noOK" + ErrorText(error)); });
}

void LoginClone::LoginWithEmail() {
  if (!client_) return;
  std::weak_ptr<bool> alive = alive_;
  client_->LoginWithEmailAddress(
      {userEmail, userPass},
      [this, alive](const cloud::LoginResult& result) {
        if (alive.expired()) return;
        GetTest();
        // The score goes to the account this answer logged in, on the
        // cloner's own session: never to the player's account or profile.
        if (client_->playerId() != result.playerId) return;
        cloud::UpdatePlayerStatisticsRequest score;
        score.statistics.push_back({"PvPScore", Random(0, 98)});
        const int value = score.statistics.front().value;
        client_->UpdatePlayerStatistics(
            score,
            [value](const cloud::UpdatePlayerStatisticsResult&) {
              Log::Error("Sync Data Success: PvPScore " + std::to_string(value));
            },
            [](const cloud::CloudError& error) { Log::Error("noOK" + ErrorText(error)); });
      },
      [](const cloud::CloudError& error) { Log::Error("noOK" + ErrorText(error)); });
}

void LoginClone::GetTest() {
  Log::Error("GetTest");
  // The cloner's test account when one is logged in, else the player's
  // session: reading the title's store changes nothing.
  cloud::CloudClient* client = client_ && client_->isLoggedIn() ? client_.get() : &cloud::CloudClient::Of(engine());
  client->GetStoreItems(
      {std::string(online::UserSegmentConfig::kCatalogue), kStoreId},
      [](const cloud::GetStoreItemsResult& result) {
        Log::Error("GetStoreItems");
        // Must come before front() below, which is undefined on an empty list.
        if (result.store.empty()) {
          Log::Error("GetStoreItems: the store holds no item");
          return;
        }
        try {
          // The conversion serves as a test: it throws when the text is not JSON or does not fit
          // the type, and the dump below is then skipped.
          const auto config = engine::OrderedJson::parse(result.store.front().customData).get<online::ConfigGamePlayFab>();
          Log::Error("ConfigGamePlayFab: " + engine::OrderedJson::parse(result.store.front().customData).dump());
          (void)config;
        } catch (const std::exception& error) {
          Log::Error(std::string("GetStoreItems: the first item is no title configuration: ") + error.what());
        }
      },
      nullptr);
}

void LoginClone::ChangeSence() { engine().scenes().LoadScene("GamePlay"); }

void LoginClone::Back() { engine().scenes().LoadScene("DevTools"); }

void RegisterLoginClone(engine::Engine& engine) { engine.scenes().Register(kLoginCloneScene, BuildLoginCloneScene); }

}  // namespace devtools
