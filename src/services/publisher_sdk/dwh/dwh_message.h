#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/data/json.h"
#include "services/publisher_sdk/core/vantrel_main.h"
#include "services/publisher_sdk/core/vantrel_time_utils.h"
#include "services/publisher_sdk/dwh/dwh_types.h"

namespace publisher_sdk {

class VantrelSdk;
struct DataWrapper;

// What every data-warehouse message carries besides its own values. Until
// the start-up fills it, its texts are absent (sent as null) and the
// retention day is 0.
struct DwhHeader {
  std::optional<std::string> GameId;
  std::optional<std::string> GameName;
  std::optional<std::string> Platform;
  std::optional<std::string> AppVersion;
  std::optional<std::string> DeviceId;
  std::optional<std::string> AbTestingVariable;
  std::optional<std::string> AbTestingValue;
  std::optional<std::string> AccountId;
  int RetentionDay = 0;
  std::optional<std::string> SDKVersion;
  std::optional<std::string> InstallDay;
};

// The messages' shared state in one SDK: the header, published once as a
// whole, and the session number of this run. Any thread.
class DwhMessages {
 public:
  static constexpr std::string_view SDKVersion = "2.1.3";
  static constexpr const char* SessionIDKey = "Session_Count";

  explicit DwhMessages(VantrelSdk& sdk) : sdk_(sdk) {}

  std::shared_ptr<const DwhHeader> Header() const;
  // Fills the header from the identity, the retention counter and the A/B
  // configuration as they stand (the start-up module of priority 99).
  void FillHeader();

  // The run's session number: the stored "Session_Count" plus one, drawn
  // (and stored) by the first session message of the run.
  int SessionNumber();

  // The warehouse's address of a kind's path; empty while no base address
  // is set.
  std::string Endpoint(std::string_view path) const;
  // The path of a kind by its class name ("DwhLevelLog"), or empty.
  static std::string_view PathOfKind(std::string_view kindName);
  // The kind whose path ends `url`, or empty.
  static std::string_view KindOfUrl(std::string_view url);

 private:
  VantrelSdk& sdk_;
  mutable std::mutex mutex_;
  std::shared_ptr<const DwhHeader> header_ = std::make_shared<DwhHeader>();
  int sessionNumber_ = -1;
};

// Start-up module of priority 99 (worker): fills the shared header.
class VantrelMessageInit final : public IVantrelInit {
 public:
  explicit VantrelMessageInit(VantrelSdk& sdk) : sdk_(sdk) {}
  void Init() override;
  int GetPriority() override { return 99; }
  bool InitInMainThread() override { return false; }

 private:
  VantrelSdk& sdk_;
};

// A data-warehouse message. Each kind checks its values as it is built and
// throws DwhMessageException with the first failing check's text; only once
// every check has passed does it write its facts into the SDK store. Build
// them with std::make_shared (Wrap shares the message with its wrapper).
// Any thread.
class DwhMessage : public std::enable_shared_from_this<DwhMessage> {
 public:
  virtual ~DwhMessage() = default;
  DwhMessage(const DwhMessage&) = delete;
  DwhMessage& operator=(const DwhMessage&) = delete;

  // The kind's class name; its message counter is stored under this name
  // followed by "app_id".
  virtual std::string_view KindName() const = 0;
  virtual std::string_view Path() const = 0;
  // The kind's endpoint address.
  std::string GetAPI() const;
  // Retention and session messages stay queued however often they fail.
  virtual bool KeptWhateverItsFailures() const { return false; }

  // The JSON object the warehouse receives: the header's keys, then the
  // kind's.
  engine::OrderedJson ToJson() const;
  std::string ToJsonText() const;
  // Draws the message's number within its kind, logs the message and hands
  // it over in a wrapper bound for its endpoint.
  DataWrapper Wrap();

  const DwhHeader& header() const { return header_; }
  int ApiId = 0;

 protected:
  explicit DwhMessage(VantrelSdk& sdk);
  virtual void WriteFields(engine::OrderedJson& out) const = 0;

  VantrelSdk& sdk_;

 private:
  DwhHeader header_;
};

class DwhActionLog final : public DwhMessage {
 public:
  DwhActionLog(VantrelSdk& sdk, std::string from, std::string to, int time, int priority);
  std::string_view KindName() const override { return "DwhActionLog"; }
  std::string_view Path() const override { return "/action-log"; }

  std::string From, To;
  int Time = 0;
  int Priority = 0;

 protected:
  void WriteFields(engine::OrderedJson& out) const override;
};

class DwhAdsLog final : public DwhMessage {
 public:
  DwhAdsLog(VantrelSdk& sdk, int level, AdType type, std::string adWhere);
  std::string_view KindName() const override { return "DwhAdsLog"; }
  std::string_view Path() const override { return "/ads-log"; }

  std::string Type, AdWhere;
  int Level = 0;

 protected:
  void WriteFields(engine::OrderedJson& out) const override;
};

class DwhFunnelLog final : public DwhMessage {
 public:
  DwhFunnelLog(VantrelSdk& sdk, std::string funnelName, std::string action, int priority, int level);
  std::string_view KindName() const override { return "DwhFunnelLog"; }
  std::string_view Path() const override { return "/funnel-log"; }

  std::string Action, FunnelName;
  int Priority = 0;
  std::string FunnelDay;
  int Level = 0;

 protected:
  void WriteFields(engine::OrderedJson& out) const override;
};

class DwhInAppLog final : public DwhMessage {
 public:
  DwhInAppLog(VantrelSdk& sdk, int level, std::string productId, std::string currencyCode, std::string price,
              std::string transactionId, std::string purchaseToken, std::string where);
  std::string_view KindName() const override { return "DwhInAppLog"; }
  std::string_view Path() const override { return "/iap-log"; }

  std::string ProductId, CurrencyCode, Price, TransactionId, PurchaseToken, Where;
  int Level = 0;

 protected:
  void WriteFields(engine::OrderedJson& out) const override;
};

class DwhLevelLog final : public DwhMessage {
 public:
  DwhLevelLog(VantrelSdk& sdk, int level, int duration, int wave, std::string difficulty, LevelStatus status);
  std::string_view KindName() const override { return "DwhLevelLog"; }
  std::string_view Path() const override { return "/level-log"; }

  int Level = 0;
  int Duration = 0;
  int Wave = 0;
  std::string Difficulty, Status;

 protected:
  void WriteFields(engine::OrderedJson& out) const override;
};

class DwhPropertyLog final : public DwhMessage {
 public:
  DwhPropertyLog(VantrelSdk& sdk, std::string name, std::string value, int priority);
  std::string_view KindName() const override { return "DwhPropertyLog"; }
  std::string_view Path() const override { return "/property-log"; }

  std::string Name, Type;
  int Priority = 0;

 protected:
  void WriteFields(engine::OrderedJson& out) const override;
};

class DwhResourceLog final : public DwhMessage {
 public:
  DwhResourceLog(VantrelSdk& sdk, int level, publisher_sdk::FlowType flowType, std::string itemType, std::string itemId,
                 std::string currency, int64_t amount);
  std::string_view KindName() const override { return "DwhResourceLog"; }
  std::string_view Path() const override { return "/resource-log"; }

  std::string FlowType, ItemType, ItemId, Currency;
  int64_t Amount = 0;
  int Level = 0;

 protected:
  void WriteFields(engine::OrderedJson& out) const override;
};

class DwhRetentionLog final : public DwhMessage {
 public:
  DwhRetentionLog(VantrelSdk& sdk, int day, VantrelDateTime localDate);
  std::string_view KindName() const override { return "DwhRetentionLog"; }
  std::string_view Path() const override { return "/retention-log"; }
  bool KeptWhateverItsFailures() const override { return true; }

  int Day = 0;
  std::string LocalDate;

 protected:
  void WriteFields(engine::OrderedJson& out) const override;
};

class DwhSessionLog final : public DwhMessage {
 public:
  DwhSessionLog(VantrelSdk& sdk, int level, int sessionTime, std::string gameMode);
  std::string_view KindName() const override { return "DwhSessionLog"; }
  std::string_view Path() const override { return "/session-log"; }
  bool KeptWhateverItsFailures() const override { return true; }

  int SessionTime = 0;
  std::string GameMode;
  int Level = 0;
  int SessionId = 0;

 protected:
  void WriteFields(engine::OrderedJson& out) const override;
};

// A report of a failure, posted on its own (no queue, no retry). Nothing in
// the game sends one.
class DwhException {
 public:
  static constexpr std::string_view Path = "/exception-log";

  DwhException(VantrelSdk& sdk, std::string message) : sdk_(sdk), Message(std::move(message)) {}
  DwhException(VantrelSdk& sdk, const std::exception& error) : DwhException(sdk, error.what()) {}

  // Posts {"message": text} from a worker with a 5-second time-out; a
  // failure stays there (logged).
  void Send() const;

 private:
  VantrelSdk& sdk_;

 public:
  std::string Message;
};

// Characters of a UTF-8 text, as the checks count them.
size_t CharacterCount(std::string_view text);

}  // namespace publisher_sdk
