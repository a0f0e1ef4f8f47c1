/*
 * Builds the messages sent to the data warehouse and the header they share. FillHeader must run
 * before any message is constructed; a kind's constructor then checks its arguments, throws on a
 * bad one, and for some kinds updates counters or marks in the persistent store. Wrap draws the
 * message's id, serialises the common fields followed by the kind's own, and returns the text with
 * its target address. Code that needs both locks takes the store's before the header's.
 * DwhException stands apart: it posts its text directly, without header or id.
 */
#include "services/publisher_sdk/dwh/dwh_message.h"

#include <array>
#include <utility>

#include "services/publisher_sdk/config/vantrel_config.h"
#include "services/publisher_sdk/core/vantrel_exceptions.h"
#include "services/publisher_sdk/core/vantrel_info_utils.h"
#include "services/publisher_sdk/core/vantrel_log_utils.h"
#include "services/publisher_sdk/counters/retention_counter.h"
#include "services/publisher_sdk/dwh/data_wrapper.h"
#include "services/publisher_sdk/dwh/log_redaction.h"
#include "services/publisher_sdk/store/vantrel_data.h"
#include "services/publisher_sdk/threads/vantrel_thread_utils.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace publisher_sdk {
namespace {

using engine::OrderedJson;

// The views point at string literals, so those returned by PathOfKind and KindOfUrl stay valid for
// the whole run.
struct KindPath {
  std::string_view kind;
  std::string_view path;
};

// KindOfUrl matches these paths as endings, and none is the ending of another, so the order of
// entries does not matter. Keep the array size equal to the number of entries: a spare element
// would have an empty path, which matches every address.
constexpr std::array<KindPath, 9> kPaths = {{
    {"DwhActionLog", "/action-log"},
    {"DwhAdsLog", "/ads-log"},
    {"DwhFunnelLog", "/funnel-log"},
    {"DwhInAppLog", "/iap-log"},
    {"DwhLevelLog", "/level-log"},
    {"DwhPropertyLog", "/property-log"},
    {"DwhResourceLog", "/resource-log"},
    {"DwhRetentionLog", "/retention-log"},
    {"DwhSessionLog", "/session-log"},
}};

// Every check's text starts with this.
#define DWH_ERROR "Vantrel Log detect error : "

// Used by the constructors, so a failed check means that no message object comes into being.
// Checks placed before a store update also keep a refused message from leaving a trace there.
void Require(bool passes, const char* text) {
  if (!passes) throw DwhMessageException(text);
}

// Both bounds are included and count characters, not bytes: a single two-byte letter has length 1
// and fails a minimum of 2.
bool LengthWithin(std::string_view text, size_t least, size_t most) {
  const size_t length = CharacterCount(text);
  return length >= least && length <= most;
}

// An absent value becomes JSON null, so its key still appears in the message; an empty string
// stays an empty string.
OrderedJson Text(const std::optional<std::string>& text) { return text ? OrderedJson(*text) : OrderedJson(nullptr); }

}  // namespace

// Counts UTF-8 code points by skipping continuation bytes. For the bytes 6E C3 A9, 6E and C3 are
// counted and A9 is not, giving 2. A combining accent counts separately from its letter, and
// malformed text is not rejected.
size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (char c : text) {
    // Continuation bytes (10xxxxxx) belong to the character before them.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// Returns a shared pointer taken under the lock, so a caller's header stays alive and unchanged
// when FillHeader installs a new one.
std::shared_ptr<const DwhHeader> DwhMessages::Header() const {
  std::lock_guard lock(mutex_);
  return header_;
}

// The new header is completed before mutex_ is taken, and only the pointer is swapped under it, so
// readers see the old header or the new one, never a half-filled one. Gathering the values outside
// the lock also avoids taking the store's lock while holding this one, the reverse of the order in
// SessionNumber.
void DwhMessages::FillHeader() {
  VantrelInfoUtils& info = sdk_.info();
  auto header = std::make_shared<DwhHeader>();
  header->SDKVersion = std::string(SDKVersion);
  header->GameId = info.GameId();
  header->GameName = info.GameName();
  header->Platform = info.Platform();
  header->AppVersion = info.AppVersion();
  header->DeviceId = info.DeviceId();
  header->AccountId = info.AccountID();
  RetentionCounter& retention = sdk_.retention();
  header->RetentionDay = retention.Retention();
  header->InstallDay = VantrelTimeUtils::DateToString(retention.FirstLoginDate());
  VantrelConfigs& configs = sdk_.configs();
  // With no test running the variable is an empty string, so it is written as text and not as
  // null.
  header->AbTestingVariable = configs.RunningAbTesting().value_or("");
  header->AbTestingValue = configs.TestingValueText();
  std::lock_guard lock(mutex_);
  header_ = std::move(header);
}

int DwhMessages::SessionNumber() {
  // The store's lock first: a replayed call holds it while it builds its
  // message, which reads the header under this one.
  VantrelData& data = sdk_.data();
  auto dataLock = data.Lock();
  std::lock_guard lock(mutex_);
  // -1 means that this run has no number yet. The first call adds one to the stored number and
  // saves it; later calls return the same value. With 4 stored, the first call saves and returns
  // 5, and so does each one after it; with nothing stored the number is 1.
  if (sessionNumber_ == -1) {
    sessionNumber_ = data.GetOrSet<int>(SessionIDKey, 0) + 1;
    data.Save<int>(SessionIDKey, sessionNumber_);
  }
  return sessionNumber_;
}

// Trailing slashes are dropped because the paths begin with one: "base//" and "/ads-log" give
// "base/ads-log". An unset base gives an empty address, which DwhException::Send treats as not
// configured.
std::string DwhMessages::Endpoint(std::string_view path) const {
  std::string base = sdk_.settings().dwhBaseUrl;
  if (base.empty()) return {};
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + std::string(path);
}

std::string_view DwhMessages::PathOfKind(std::string_view kindName) {
  for (const KindPath& entry : kPaths) {
    if (entry.kind == kindName) return entry.path;
  }
  return {};
}

std::string_view DwhMessages::KindOfUrl(std::string_view url) {
  for (const KindPath& entry : kPaths) {
    // The size test must come first: for an address shorter than the path the subtraction would
    // wrap around and substr would throw.
    if (url.size() >= entry.path.size() && url.substr(url.size() - entry.path.size()) == entry.path) return entry.kind;
  }
  return {};
}

void VantrelMessageInit::Init() { sdk_.messages().FillHeader(); }

// Dereferences the shared header without a null test, which is why the header has to be filled
// beforehand.
DwhMessage::DwhMessage(VantrelSdk& sdk) : sdk_(sdk), header_(*sdk.messages().Header()) {}

std::string DwhMessage::GetAPI() const { return sdk_.messages().Endpoint(Path()); }

// OrderedJson keeps insertion order, so these statements fix the order of the output, with the
// kind's fields last. WriteFields writes into the same object, so a kind that reused one of these
// keys would overwrite the common value.
OrderedJson DwhMessage::ToJson() const {
  OrderedJson out = OrderedJson::object();
  out["gameId"] = Text(header_.GameId);
  out["gameName"] = Text(header_.GameName);
  out["platform"] = Text(header_.Platform);
  out["appVersion"] = Text(header_.AppVersion);
  out["deviceId"] = Text(header_.DeviceId);
  out["abTestingVariable"] = Text(header_.AbTestingVariable);
  out["abTestingValue"] = Text(header_.AbTestingValue);
  out["accountId"] = Text(header_.AccountId);
  out["retentionDay"] = header_.RetentionDay;
  out["sdkVersion"] = Text(header_.SDKVersion);
  out["installDay"] = Text(header_.InstallDay);
  // Wrap assigns the id just before it serialises; JSON made earlier does not carry the message's
  // drawn id.
  out["apiId"] = ApiId;
  WriteFields(out);
  return out;
}

std::string DwhMessage::ToJsonText() const {
  return ToJson().dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

DataWrapper DwhMessage::Wrap() {
  // The kind's name is part of the key, so each kind numbers its messages separately. With nothing
  // stored, the first message gets 0 and 1 is saved for the next.
  const std::string counterKey = std::string(KindName()) + "app_id";
  VantrelData& data = sdk_.data();
  {
    // Reading and saving under one lock keeps two threads from drawing the same id. The block
    // releases the lock before the slower serialising and logging.
    auto lock = data.Lock();
    ApiId = data.GetOrSet<int>(counterKey, 0);
    data.Save<int>(counterKey, ApiId + 1);
  }
  const OrderedJson json = ToJson();
  // Only the log line is redacted; the wrapper below gets the full text of the same JSON.
  sdk_.log().Info("Message created : " + RedactedForLog(json), kDwhColor);
  DataWrapper wrapper;
  // The message must already be owned by a shared_ptr; otherwise shared_from_this throws.
  wrapper.message = shared_from_this();
  wrapper.Data = json.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
  wrapper.Kind = std::string(KindName());
  wrapper.URL = GetAPI();
  return wrapper;
}

DwhActionLog::DwhActionLog(VantrelSdk& sdk, std::string from, std::string to, int time, int priority)
    : DwhMessage(sdk) {
  Require(priority >= 0, DWH_ERROR "Action priority must not be negative");
  From = std::move(from);
  To = std::move(to);
  Time = time;
  Priority = priority;
}

void DwhActionLog::WriteFields(OrderedJson& out) const {
  out["aFrom"] = From;
  out["aTo"] = To;
  out["aTime"] = Time;
  out["priority"] = Priority;
}

// The length is checked before the counter is touched, so a refused ad is not counted. The count
// rises when the message is built, whether or not it is sent later.
DwhAdsLog::DwhAdsLog(VantrelSdk& sdk, int level, AdType type, std::string adWhere) : DwhMessage(sdk) {
  Require(LengthWithin(adWhere, 2, 50), DWH_ERROR "Ad Log where length must be between 2 and 50");
  VantrelData& data = sdk.data();
  {
    // Any type other than Interstitial is counted as a reward ad.
    const char* key = type == AdType::Interstitial ? "Interstitial_Ad_Count" : "Reward_Ad_Count";
    auto lock = data.Lock();
    data.Save<int>(key, data.GetOrSet<int>(key, 0) + 1);
  }
  Type = std::string(NameOf(type));
  AdWhere = std::move(adWhere);
  Level = level;
}

void DwhAdsLog::WriteFields(OrderedJson& out) const {
  out["type"] = Type;
  out["adWhere"] = AdWhere;
  out["level"] = Level;
}

// Here priority comes before level, whereas the logger's FunnelLog takes the level first and the
// step last. All are plain integers, so a swap would compile unnoticed.
DwhFunnelLog::DwhFunnelLog(VantrelSdk& sdk, std::string funnelName, std::string action, int priority, int level)
    : DwhMessage(sdk) {
  Require(LengthWithin(funnelName, 2, 200),
          DWH_ERROR "Funnel Log funnelName length must be between 2 and 200");
  Require(LengthWithin(action, 2, 200), DWH_ERROR "Funnel Log action length must be between 2 and 200");
  Require(priority >= 0, DWH_ERROR "Funnel priority must not be negative");
  VantrelData& data = sdk.data();
  {
    // The order checks and the step's mark are one step: two threads never
    // both join a step.
    auto lock = data.Lock();
    // Step 0 has no predecessor. Step 2 of "buy" needs the key "buy1" present and "buy2" absent,
    // and then saves "buy2".
    if (priority > 0) {
      Require(data.HasKey(funnelName + std::to_string(priority - 1)),
              DWH_ERROR "Funnel not created in order in this device instance");
    }
    const std::string stepKey = funnelName + std::to_string(priority);
    Require(!data.HasKey(stepKey), DWH_ERROR "This device already joined the funnel");
    const VantrelDateTime now = sdk.time().Now();
    // Both order checks come before this mark, so a step they refuse leaves nothing behind and can
    // be logged later.
    data.Save<VantrelDateTime>(stepKey, now);
    // The day is that of step 0 for every step. For step 0 itself the key was saved on the line
    // above, so the result is today.
    FunnelDay = VantrelTimeUtils::DateToString(data.GetOrSet<VantrelDateTime>(funnelName + "0", now));
  }
  Action = std::move(action);
  FunnelName = std::move(funnelName);
  Priority = priority;
  Level = level;
}

void DwhFunnelLog::WriteFields(OrderedJson& out) const {
  out["action"] = Action;
  out["funnelName"] = FunnelName;
  out["priority"] = Priority;
  out["funnelDay"] = FunnelDay;
  out["level"] = Level;
}

DwhInAppLog::DwhInAppLog(VantrelSdk& sdk, int level, std::string productId, std::string currencyCode,
                         std::string price, std::string transactionId, std::string purchaseToken, std::string where)
    : DwhMessage(sdk) {
  Require(LengthWithin(where, 2, 200), DWH_ERROR "InApp Log where length must be between 2 and 200");
  ProductId = std::move(productId);
  CurrencyCode = std::move(currencyCode);
  Price = std::move(price);
  TransactionId = std::move(transactionId);
  PurchaseToken = std::move(purchaseToken);
  Where = std::move(where);
  Level = level;
}

// The purchase's ids are written as given because this JSON is also what gets sent; Wrap passes it
// through RedactedForLog before printing.
void DwhInAppLog::WriteFields(OrderedJson& out) const {
  out["productId"] = ProductId;
  out["currencyCode"] = CurrencyCode;
  out["price"] = Price;
  out["transactionId"] = TransactionId;
  out["purchaseToken"] = PurchaseToken;
  out["where"] = Where;
  out["level"] = Level;
}

DwhLevelLog::DwhLevelLog(VantrelSdk& sdk, int level, int duration, int wave, std::string difficulty,
                         LevelStatus status)
    : DwhMessage(sdk) {
  Require(LengthWithin(difficulty, 2, 20), DWH_ERROR "Level difficulty length must be between 2 and 20");
  VantrelData& data = sdk.data();
  {
    auto lock = data.Lock();
    const std::string passedKey = "HasPassedLevel" + std::to_string(level);
    // Once a level has been passed, further logs for it are refused whatever their status. Other
    // outcomes set no mark, so they can be logged repeatedly until the pass.
    Require(!data.HasKey(passedKey), DWH_ERROR "Already passed the level before");
    if (status == LevelStatus::Pass) data.Save<int64_t>(passedKey, sdk.time().CurrentTimeSec());
    // The highest level rises with any status, not just a pass. With 5 stored, level 7 saves 7 and
    // level 3 changes nothing.
    if (data.GetOrSet<int>("Max_Level", 0) < level) data.Save<int>("Max_Level", level);
  }
  Level = level;
  Duration = duration;
  Wave = wave;
  Difficulty = std::move(difficulty);
  Status = std::string(NameOf(status));
}

void DwhLevelLog::WriteFields(OrderedJson& out) const {
  out["level"] = Level;
  out["duration"] = Duration;
  out["wave"] = Wave;
  out["difficulty"] = Difficulty;
  out["status"] = Status;
}

DwhPropertyLog::DwhPropertyLog(VantrelSdk& sdk, std::string name, std::string value, int priority)
    : DwhMessage(sdk) {
  Require(priority >= 0, DWH_ERROR "Property priority must not be negative");
  Name = std::move(name);
  Type = std::move(value);
  Priority = priority;
}

void DwhPropertyLog::WriteFields(OrderedJson& out) const {
  out["pName"] = Name;
  // The member called Type holds the property's value, so it goes out as pValue.
  out["pValue"] = Type;
  out["priority"] = Priority;
}

// The enumeration is written with its namespace because the class has a member named FlowType,
// which hides it.
DwhResourceLog::DwhResourceLog(VantrelSdk& sdk, int level, publisher_sdk::FlowType flowType, std::string itemType,
                               std::string itemId, std::string currency, int64_t amount)
    : DwhMessage(sdk) {
  Require(LengthWithin(itemType, 2, 20), DWH_ERROR "Resource Log itemType length must be between 2 and 20");
  // The warehouse takes ids of up to 50 characters; the text is its own.
  Require(LengthWithin(itemId, 2, 50), DWH_ERROR "Resource Log itemId length must be between 2 and 20");
  Require(LengthWithin(currency, 2, 20), DWH_ERROR "Resource Log currency length must be between 2 and 20");
  Require(amount > 0, DWH_ERROR "Amount must not be negative");
  FlowType = std::string(NameOf(flowType));
  ItemType = std::move(itemType);
  ItemId = std::move(itemId);
  Currency = std::move(currency);
  Amount = amount;
  Level = level;
}

void DwhResourceLog::WriteFields(OrderedJson& out) const {
  out["flowType"] = FlowType;
  out["itemType"] = ItemType;
  out["itemId"] = ItemId;
  out["currency"] = Currency;
  out["amount"] = Amount;
  out["level"] = Level;
}

// The day is the caller's and is written beside the header's retentionDay, which dates from when
// the header was filled.
DwhRetentionLog::DwhRetentionLog(VantrelSdk& sdk, int day, VantrelDateTime localDate) : DwhMessage(sdk) {
  Day = day;
  LocalDate = VantrelTimeUtils::DateToString(localDate);
}

void DwhRetentionLog::WriteFields(OrderedJson& out) const {
  out["day"] = Day;
  out["localDate"] = LocalDate;
}

DwhSessionLog::DwhSessionLog(VantrelSdk& sdk, int level, int sessionTime, std::string gameMode) : DwhMessage(sdk) {
  Require(sessionTime >= 5, DWH_ERROR "Session time must be greater than 5");
  Require(sessionTime <= 172800, DWH_ERROR "Session time too large");
  // Drawn after the time checks, so a refused session does not use up a new session number.
  SessionId = sdk.messages().SessionNumber();
  SessionTime = sessionTime;
  GameMode = std::move(gameMode);
  Level = level;
}

void DwhSessionLog::WriteFields(OrderedJson& out) const {
  out["sessionTime"] = SessionTime;
  out["gameMode"] = GameMode;
  out["level"] = Level;
  out["sessionId"] = SessionId;
}

void DwhException::Send() const {
  VantrelSdk& sdk = sdk_;
  const std::string url = sdk.messages().Endpoint(Path);
  const std::string body = OrderedJson{{"message", Message}}.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
  // Address and body are captured by value, so the task does not depend on this exception object
  // still existing. The SDK is captured by reference and must outlive the task.
  sdk.threads().Execute([&sdk, url, body] {
    // Thrown inside the task, so a missing address surfaces where the task runs and not while Send
    // prepares the request.
    if (url.empty()) throw std::runtime_error("No data-warehouse address is set");
    sdk.net().DoRequest("POST", url, body, std::chrono::seconds(5));
  });
}

}  // namespace publisher_sdk
