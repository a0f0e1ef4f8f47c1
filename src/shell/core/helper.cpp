/*
 * Carries out the shell's shared operations: coroutines that wait and then call back, turning and
 * aiming in the x-y plane, random picks, row layouts, date reading and the country lookup. The
 * aiming calls funnel into one step that eases an angle along its shorter arc, so they must be
 * repeated every frame to finish a turn. Date text runs through a small cursor that either
 * consumes all of it or rejects it, and the caller then gets a fallback date. The country lookup
 * keeps its address with the engine, sends one request and changes the profile only from the
 * answer's callback.
 */
#include "shell/core/helper.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "platform/engine/core/engine.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/net/http_client.h"
#include "shell/localization/localization.h"
#include "shell/profile/use_profile.h"
#include "shell/remote_config/config.h"
#include "shell/remote_config/firebase_config.h"
#include "shell/remote_config/remote_config_controller.h"
#include "shell/startup/context.h"
#include "shell/startup/country_code.h"

namespace shell {
namespace {

using engine::Vec3;

// Directions shorter than this have no direction; they normalise to zero.
constexpr float kMinLength = 1e-5f;

Vec3 Normalized(Vec3 v) {
  const float length = v.Length();
  return length > kMinLength ? v / length : Vec3{};
}

// The signed shortest turn from a to b, in (-180, 180].
float DeltaAngle(float a, float b) {
  // The difference may span several turns, so fmod first brings it within one, keeping its sign.
  // From 350 to 10 it is -340, and the added turn makes it 20. A half turn always comes out as
  // +180, never -180.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

// Spherical interpolation of two turns about z: along the shorter arc, with t
// clamped to [0, 1].
float SlerpAngle(float from, float to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // The sum is not wrapped: halfway from 350 to 10 is 360, not 0.
  return from + DeltaAngle(from, to) * t;
}

// fmod keeps the sign of its first operand, so -30 stays -30 and needs the extra turn to become
// 330.
float Repeat360(float degrees) {
  float r = std::fmod(degrees, 360.0f);
  return r < 0 ? r + 360.0f : r;
}

// Turns clockwise by building a right triangle: one unit along the base, then tan(angle) along its
// perpendicular (y, -x). For (1, 0) and 45 degrees the sides are (1, 0) and (0, -1), which
// normalise to about (0.71, -0.71). The sides have these lengths only when vectorP is a unit
// vector. A quarter turn is answered apart because its tangent has no finite value.
Vec3 TurnedDirection(Vec3 vectorP, float angle, Vec3 positionStart, bool reverseBetween90And270) {
  if (angle == 90.0f) return Normalized(Vec3{vectorP.y, -vectorP.x, 0});
  if (angle == 0.0f) return vectorP;
  if (angle == 180.0f) return vectorP * -1.0f;
  if (angle > 360.0f) angle -= 360.0f;
  if (angle < 0.0f) angle = std::fabs(angle);
  // A tangent cannot tell an angle from the one 180 degrees away. At 135 degrees it is -1, which
  // from (1, 0) leads to (1, 1); starting from the reversed base gives (-1, -1), the true
  // clockwise turn.
  const Vec3 v = reverseBetween90And270 && angle > 90.0f && angle < 270.0f ? vectorP * -1.0f : vectorP;
  const float d = std::tan(angle * engine::kPi / 180.0f);
  const Vec3 p1 = Helper::GetPointDistanceFromObject(1, v, positionStart);
  const Vec3 p2 = Helper::GetPointDistanceFromObject(d, Vec3{v.y, -v.x, 0}, p1);
  return Normalized(p2 - positionStart);
}

void TurnTowards(engine::Object& object, Vec3 direction, float angleDelta, float speed) {
  // The added 90 degrees make rotation 0 face straight down: direction (0, -1) has angle -90 and
  // so target 0. A zero direction has angle 0 and still turns the object, towards 90 + angleDelta.
  const float target = std::atan2(direction.y, direction.x) * 180.0f / engine::kPi + 90.0f + angleDelta;
  // The step is a share of the angle left, not a number of degrees: 0.02 s at speed 5 covers a
  // tenth of it, so the turn slows as it nears the target. Shares above 1 are clamped and land on
  // the target.
  const float step = engine::Engine::Current().time().deltaTime() * speed;
  object.SetRotation(SlerpAngle(object.rotation(), target, step));
}

// A small reader over the date text.
class DateReader {
 public:
  explicit DateReader(std::string_view text) : text_(text) {}

  bool done() const { return pos_ == text_.size(); }
  char peek() const { return done() ? '\0' : text_[pos_]; }
  bool Take(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  // A run of minDigits to maxDigits digits.
  std::optional<int> Number(size_t minDigits, size_t maxDigits) {
    // Stops at maxDigits even when more digits follow; the surplus then fails the caller's next
    // separator or end test.
    size_t end = pos_;
    while (end < text_.size() && end - pos_ < maxDigits && std::isdigit(static_cast<unsigned char>(text_[end]))) {
      ++end;
    }
    // A failed read leaves pos_ and digits_ as they were.
    if (end - pos_ < minDigits) return std::nullopt;
    int value = 0;
    // The callers ask for seven digits at most, so the value fits an int and the conversion cannot
    // overflow.
    std::from_chars(text_.data() + pos_, text_.data() + end, value);
    digits_ = end - pos_;
    pos_ = end;
    return value;
  }
  // Digit count of the last successful Number; it tells a leading year from a month and gives the
  // scale of a fraction.
  size_t lastDigits() const { return digits_; }
  void SkipBlanks() {
    while (!done() && std::isspace(static_cast<unsigned char>(peek()))) ++pos_;
  }
  // Ignores the case of the text only: word itself must be given in upper case. Nothing is
  // consumed on a mismatch.
  bool TakeWord(std::string_view word) {
    if (text_.size() - pos_ < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
      if (std::toupper(static_cast<unsigned char>(text_[pos_ + i])) != word[i]) return false;
    }
    pos_ += word.size();
    return true;
  }

 private:
  // A view, not a copy: the text must outlive the reader.
  std::string_view text_;
  size_t pos_ = 0;
  size_t digits_ = 0;
};

// Reads the whole text or nothing: each part is taken in order, and the first one that doesn't fit
// ends the read with no value.
std::optional<device::DateTime> ReadDate(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  DateReader in(text);
  int year = 0, month = 0, day = 0;
  const std::optional<int> first = in.Number(1, 4);
  if (!first) return std::nullopt;
  // The length of the first number picks the order: four digits are a year, one or two a month.
  // Three digits fit neither form and are rejected.
  if (in.lastDigits() == 4) {
    // yyyy-M-d or yyyy/M/d
    year = *first;
    const char separator = in.peek();
    if (separator != '-' && separator != '/') return std::nullopt;
    in.Take(separator);
    const auto m = in.Number(1, 2);
    // The second separator must equal the first, so 2024-3/5 is not a date.
    if (!m || !in.Take(separator)) return std::nullopt;
    const auto d = in.Number(1, 2);
    if (!d) return std::nullopt;
    month = *m;
    day = *d;
  } else {
    // M/d/yyyy
    if (in.lastDigits() > 2 || !in.Take('/')) return std::nullopt;
    const auto d = in.Number(1, 2);
    if (!d || !in.Take('/')) return std::nullopt;
    const auto y = in.Number(4, 4);
    if (!y) return std::nullopt;
    month = *first;
    day = *d;
    year = *y;
  }

  int hour = 0, minute = 0, second = 0;
  int64_t fractionTicks = 0;
  std::optional<int64_t> offsetMinutes;
  if (!in.done()) {
    if (!in.Take('T')) {
      // A time must be set off by 'T' or a blank. A zone straight after the date, with no time
      // between, is therefore rejected.
      if (!std::isspace(static_cast<unsigned char>(in.peek()))) return std::nullopt;
      in.SkipBlanks();
    }
    const auto h = in.Number(1, 2);
    if (!h || !in.Take(':')) return std::nullopt;
    const auto mi = in.Number(2, 2);
    if (!mi) return std::nullopt;
    hour = *h;
    minute = *mi;
    if (in.Take(':')) {
      const auto s = in.Number(2, 2);
      if (!s) return std::nullopt;
      second = *s;
      if (in.Take('.')) {
        const auto f = in.Number(1, 7);
        if (!f) return std::nullopt;
        fractionTicks = *f;
        // Scales the fraction to seven digits, which are ticks of 100 ns: ".5" reads as 5 with one
        // digit, and six rounds make it 5000000, half a second.
        for (size_t i = in.lastDigits(); i < 7; ++i) fractionTicks *= 10;
      }
    }
    in.SkipBlanks();
    const bool am = in.TakeWord("AM");
    const bool pm = !am && in.TakeWord("PM");
    if (am || pm) {
      // A 12-hour clock: 12 AM is midnight, 12 PM noon.
      if (hour > 12) return std::nullopt;
      if (hour == 12) hour = 0;
      if (pm) hour += 12;
    }
    in.SkipBlanks();
    if (in.Take('Z')) {
      offsetMinutes = 0;
    } else if (in.peek() == '+' || in.peek() == '-') {
      const int sign = in.peek() == '-' ? -1 : 1;
      in.Take(in.peek());
      const auto oh = in.Number(2, 2);
      if (!oh || !in.Take(':')) return std::nullopt;
      const auto om = in.Number(2, 2);
      if (!om || *oh > 14 || *om > 59) return std::nullopt;
      // The sign covers hours and minutes alike: -05:30 is -330.
      offsetMinutes = sign * (*oh * 60 + *om);
    }
    // Anything left over means the text was not a plain date.
    if (!in.done()) return std::nullopt;
  }
  // Month, day and clock values have only been read as digits so far; their ranges are left to
  // this call, and an empty result rejects the text.
  auto date = device::DateTime::TryFromCivil(year, month, day, hour, minute, second, 0);
  if (!date) return std::nullopt;
  device::DateTime value = date->AddTicks(fractionTicks);
  if (offsetMinutes) {
    // The written time is ahead of UTC by the offset, so the offset is taken off: 10:00+02:00 is
    // 08:00 UTC. It must be marked as UTC before the conversion to local time.
    const device::DateTime utc = value.AddMinutes(-*offsetMinutes).WithKind(device::DateTimeKind::kUtc);
    value = device::ToLocalTime(utc);
  }
  return value;
}

}  // namespace

// ---- timed routines ----

engine::Routine Helper::StartAction(Action action, float time) {
  // The action is a by-value parameter, so the coroutine frame keeps it alive across the wait; a
  // reference could dangle by the time it is called.
  co_await engine::Wait{time};
  if (action) action();
}

engine::Routine Helper::StartAction(Action action, Condition condition) {
  co_await engine::WaitUntil{std::move(condition)};
  if (action) action();
}

engine::Routine Helper::StartOnNextFrame(Action action) {
  co_await engine::EndOfFrame{};
  if (action) action();
}

engine::Routine Helper::StartActionRealTime(Action action, float time) {
  co_await engine::WaitRealtime{time};
  if (action) action();
}

engine::Routine Helper::StartThread(Action action, Condition conditionStop, Action actionStop, float time) {
  for (;;) {
    co_await engine::WaitRealtime{time};
    // Tested after the wait and before the action: nothing runs at once, and the tick that stops
    // the loop doesn't call the action. Without a conditionStop the loop has no end of its own.
    if (conditionStop && conditionStop()) {
      if (actionStop) actionStop();
      co_return;
    }
    if (action) action();
  }
}

engine::Routine Helper::StartThread(Action action, float timeToStop, Action actionStop) {
  constexpr float kStep = 0.02f;
  float timer = 0;
  for (;;) {
    co_await engine::Wait{kStep};
    timer += kStep;
    // A timeToStop of 1 or less ends on the first step, so the action is never called and only
    // actionStop is.
    if (timer >= timeToStop - 1.0f) {
      if (actionStop) actionStop();
      co_return;
    }
    if (action) action();
  }
}

engine::Routine Helper::DOLocalRotateQuaternion(float endDegrees, float speedRotate, engine::ObjectRef objLookAt,
                                                Action actionComplete) {
  constexpr float kCloseEnough = 8.0f;
  for (;;) {
    co_await engine::WaitRealtime{engine::Engine::Current().time().unscaledDeltaTime()};
    // Looked up again after every wait, since the object may have been removed in between; the
    // pointer must not be kept across a co_await.
    engine::Object* object = objLookAt.get();
    if (!object) co_return;
    const float current = object->localRotation();
    // The rotation is left where it is, up to 8 degrees short, not set to endDegrees. Real time
    // drives both wait and step, so the turn goes on while the game is paused by its time scale.
    if (std::fabs(DeltaAngle(current, endDegrees)) <= kCloseEnough) {
      if (actionComplete) actionComplete();
      co_return;
    }
    const float step = engine::Engine::Current().time().unscaledDeltaTime() * speedRotate;
    object->SetLocalRotation(SlerpAngle(current, endDegrees, step));
  }
}

// ---- vectors and rotation ----

Vec3 Helper::GetPointDistanceFromObject(float distance, Vec3 direction, Vec3 fromPoint) {
  // The direction's own length counts too: length 2 at distance 3 ends 4 away, 2 + (3 - 1). A zero
  // direction returns fromPoint.
  return fromPoint + direction + Normalized(direction) * (distance - 1.0f);
}

Vec3 Helper::GetPointDistanceFromObject_new(float distance, Vec3 direction, Vec3 fromPoint) {
  return fromPoint + Normalized(direction) * distance;
}

Vec3 Helper::GetDirectionFromAngle_2(Vec3 vectorP, float angle, Vec3 positionStart) {
  return TurnedDirection(vectorP, angle, positionStart, true);
}

Vec3 Helper::GetDirectionFromAngle(Vec3 vectorP, float angle, Vec3 positionStart) {
  return TurnedDirection(vectorP, angle, positionStart, false);
}

bool Helper::GetRotateDirection(Vec3 fromEuler, Vec3 toEuler) {
  const float a = Repeat360(fromEuler.y);
  const float b = Repeat360(toEuler.y);
  // Both ways round add up to a full turn. From 350 to 10, clockwise is 360 - 350 + 10 = 20
  // against 340, so the answer is true; a tie at 180 also counts as clockwise.
  const float clockwise = a <= b ? b - a : 360.0f - a + b;
  const float other = a <= b ? a + 360.0f - b : a - b;
  return clockwise <= other;
}

void Helper::LookAtToDirection(Vec3 direction, engine::Object& objLookAt, float speedLookAt) {
  TurnTowards(objLookAt, direction, 0, speedLookAt);
}

void Helper::LookAtToDirectionAngleDetal(Vec3 direction, engine::Object& objLookAt, float angleDelta,
                                         float speedLookAt) {
  TurnTowards(objLookAt, direction, angleDelta, speedLookAt);
}

void Helper::LookAtToPosition(Vec3 position, engine::Object& objLookAt, float speedRotate) {
  const Vec3 from = objLookAt.position();
  TurnTowards(objLookAt, Vec3{position.x - from.x, position.y - from.y, 0}, 0, speedRotate);
}

void Helper::LookAtToPositionAngleDetal(Vec3 position, engine::Object& objLookAt, float angleDelta,
                                        float speedRotate) {
  const Vec3 from = objLookAt.position();
  TurnTowards(objLookAt, Vec3{position.x - from.x, position.y - from.y, 0}, angleDelta, speedRotate);
}

// ---- lists and random picks ----

int Helper::RandomUnduplicated(int oldValue, const std::vector<int>& diff) {
  // Shuffles a copy, so the caller's list keeps its order. A value listed twice is twice as likely
  // to come first.
  std::vector<int> shuffled = diff;
  DisruptiveListObject(shuffled);
  for (int value : shuffled) {
    if (value != oldValue) return value;
  }
  return oldValue;
}

int Helper::RandomUnduplicated(const std::vector<int>& diff, const std::vector<int>& oldValues) {
  std::vector<int> shuffled = diff;
  DisruptiveListObject(shuffled);
  for (int value : shuffled) {
    if (std::find(oldValues.begin(), oldValues.end(), value) == oldValues.end()) return value;
  }
  // A real pick of 0 looks the same, so callers that need to notice a failure must keep 0 out of
  // diff.
  return 0;
}

int Helper::RandomCustom(int first, int last, const std::vector<int>& diff) {
  auto allowed = [&](int value) {
    return value >= 0 && std::find(diff.begin(), diff.end(), value) == diff.end();
  };
  bool any = false;
  // Proves that a free value exists, without which the drawing loop below would never end. For
  // [-2, 3) with diff {0, 1} only 2 is free, and the loop redraws until it comes up.
  for (int value = std::max(first, 0); value < last && !any; ++value) any = allowed(value);
  if (!any) {
    engine::Log::Error(engine::Log::Line("RandomCustom: no value in [", first, ", ", last, ") is free"));
    return -1;
  }
  for (;;) {
    const int value = engine::Random::Range(first, last);
    if (allowed(value)) return value;
  }
}

std::vector<int> Helper::SetPos(int numCount, int maxERow) {
  // Counts up to 10 have fixed layouts, to which maxERow is not applied. In each of them the rows
  // add up to numCount.
  switch (numCount) {
    case 1: return {1};
    case 2: return {2};
    case 3: return {1, 2};
    case 4: return {2, 2};
    case 5: return {1, 2, 2};
    case 6: return {1, 2, 2, 1};
    case 7: return {1, 2, 2, 2};
    case 8: return {1, 2, 3, 2};
    case 9: return {1, 2, 3, 3};
    case 10: return {2, 3, 3, 2};
    default: break;
  }
  if (numCount < 1) return {};
  // A diamond: the first half grows row by row, the second half shrinks.
  std::vector<int> rows = PosHandle(numCount / 2, maxERow);
  // An odd item goes to the lower half, which is appended in reverse so that it shrinks. Without a
  // cap, 11 splits into 5 and 6: {1, 2, 2} followed by {3, 2, 1}.
  std::vector<int> lower = PosHandle(numCount - numCount / 2, maxERow);
  rows.insert(rows.end(), lower.rbegin(), lower.rend());
  return rows;
}

std::vector<int> Helper::PosHandle(int numCount, int maxERow) {
  std::vector<int> rows;
  int size = 1;
  for (int left = numCount; left > 0;) {
    // The last row takes only what remains, so the rows add up to numCount: 7 with a cap of 2
    // gives 1, 2, 2, 2. A count of 0 or less gives no rows.
    const int row = std::min(size, left);
    rows.push_back(row);
    left -= row;
    if (maxERow < 1 || size < maxERow) ++size;
  }
  return rows;
}

// ---- numbers and screen ----

double Helper::DecimalRounding(double num, int round) {
  const double scale = std::pow(10.0, round);
  // trunc drops digits on either side of zero: 2.789 and -2.789 to two places give 2.78 and -2.78.
  // A negative round cuts whole digits, so 27 at -1 gives 20.
  return std::trunc(num * scale) / scale;
}

// Euclid's remainders: 1080 and 1920 end at 120. The result is 0 only when both are 0, which the
// aspect tests rule out before dividing.
int Helper::gcd(int a, int b) {
  while (b != 0) {
    const int r = a % b;
    a = b;
    b = r;
  }
  return a;
}

bool Helper::IsFourThreeAspect() {
  const engine::Engine& world = engine::Engine::Current();
  const int g = gcd(world.screenWidth(), world.screenHeight());
  // Width comes first and the ratio must be exact: 1536 x 2048 reduces to 3:4, while the same
  // screen on its side gives 4:3 and fails.
  return g != 0 && world.screenWidth() / g == 3 && world.screenHeight() / g == 4;
}

bool Helper::IsSixteenNineAspect() {
  const engine::Engine& world = engine::Engine::Current();
  const int g = gcd(world.screenWidth(), world.screenHeight());
  return g != 0 && world.screenWidth() / g == 9 && world.screenHeight() / g == 16;
}

// ---- dates ----

device::DateTime Helper::ParseTime(std::string_view time, const device::DateTime& defaultValue) {
  device::DateTime result;
  ParseTime(time, result, defaultValue);
  return result;
}

bool Helper::ParseTime(std::string_view time, device::DateTime& result, const device::DateTime& defaultValue) {
  if (std::optional<device::DateTime> parsed = ReadDate(time)) {
    result = *parsed;
    return true;
  }
  // Blank text counts as empty. The result is written on failure too, so callers may use it
  // without looking at the return value.
  const bool empty = time.find_first_not_of(" \t\r\n") == std::string_view::npos;
  result = empty || defaultValue == device::DateTime::MinValue() ? device::UnbiasedClock::Current().Now()
                                                                 : defaultValue;
  return false;
}

}  // namespace shell

// ---- country lookup ----------------------------------------------------------

namespace shell {
namespace {

struct CountryLookup {
  explicit CountryLookup(engine::Engine&) {}
  // Filled in when the object is built; a later change to the environment doesn't reach it, only
  // SetCountryLookupUrl does.
  std::string url = Helper::DefaultCountryLookupUrl();
};

}  // namespace

std::string Helper::DefaultCountryLookupUrl() {
  if (const char* configured = std::getenv("PERCHLINE_COUNTRY_LOOKUP_URL")) return configured;
  return std::string(Config::IP_INFO_URL);
}

std::string Helper::CountryLookupUrl(engine::Engine& engine) { return engine.Extension<CountryLookup>().url; }

void Helper::SetCountryLookupUrl(engine::Engine& engine, std::string url) {
  engine.Extension<CountryLookup>().url = std::move(url);
}

void Helper::GetCountryByIP() {
  engine::Engine& engine = engine::Engine::Current();
  const std::string url = CountryLookupUrl(engine);
  // Checked on each lookup, because SetCountryLookupUrl stores whatever it is given.
  if (!Context::IsAllowedWebUrl(url)) {
    engine::Log::Warning("The country lookup needs an https address; none is set");
    return;
  }
  net::HttpOptions options;
  options.connectTimeoutSeconds = 10;
  options.timeoutSeconds = 20;
  // 64 << 10 is 65536 bytes, ample for a small JSON answer while bounding what a faulty service
  // can make the game hold.
  options.maxBodyBytes = 64 << 10;
  // The callback captures nothing, so it can run after this method has returned; configuration and
  // profile are looked up when the answer arrives.
  net::HttpClient::Of(engine).Get(
      url,
      [](const net::HttpResponse& response) {
        if (response.result != net::HttpResult::kSuccess) {
          engine::Log::Warning(engine::Log::Line("Country lookup failed: ", net::HttpResultName(response.result)));
          return;
        }
        // The answer names the player's address and whereabouts: the log
        // gets its size only.
        engine::Log::Info(engine::Log::Line("================ json ", response.body.size(), " bytes"));
        std::string country;
        try {
          const engine::Json answer = engine::Json::parse(response.body);
          // An answer of another shape leaves country empty instead of throwing, and the code
          // check below then decides.
          if (answer.is_object()) {
            if (auto it = answer.find("country"); it != answer.end() && it->is_string()) country = *it;
          }
        } catch (const std::exception& error) {
          engine::Log::Warning(engine::Log::Line("Country lookup failed: ", error.what()));
          return;
        }
        // Unauthenticated input: only a known two-letter code makes an address.
        const std::optional<CountryCode> code = ParseCountryCode(country);
        if (!code) {
          engine::Log::Warning("Country lookup answered no known country code");
          return;
        }
        const std::string pattern =
            RemoteConfigController::GetStringConfig(FirebaseConfig::FLAG_URL, Config::FLAG_API);
        // The address is built from the name of the parsed code, not from the answer's own text.
        UseProfile::Current().SetFlagLink(FormatText(pattern, {std::string(CountryCodeName(*code))}));
      },
      options);
}

}  // namespace shell
