/*
 * Turns input from outside into something that can be shown or opened. A peer's text is decoded,
 * filtered and encoded again code point by code point, and an avatar name is mapped onto a shipped
 * drawing; neither keeps state. The link opener keeps one waiting routine and a flag for a focus
 * lost since the last Open.
 */
#include "progression/progression_support.h"

#include <utility>

#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/time.h"
#include "shell/effects/money_effect_controller.h"
#include "shell/localization/localization.h"

namespace progression {

void ToastAt(const engine::Object* at, std::string_view key) { ToastTextAt(at, shell::Localize(key)); }

void ToastTextAt(const engine::Object* at, std::string text) {
  const engine::Vec3 where = at ? at->position() : engine::Vec3{0, 0, 0};
  shell::MoneyEffectController::Instance().SpawnEffectText_FlyUp(where, std::move(text));
}

bool IsOnline(engine::Engine& engine) { return device::Device::Of(engine).isOnline(); }

namespace {

// The next code point of `text` from `at` (moved past it), or U+FFFD for a
// byte that starts no well-formed sequence (moved past that byte).
char32_t NextCodePoint(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) {
    ++at;
    return 0xFFFD;
  }
  // The mask keeps the payload bits of the lead byte. For C3 A9 the length is 2, 0xC3 & 0x1F is 3,
  // and the next byte makes (3 << 6) | 0x29 = 0xE9.
  char32_t point = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    // Just the lead byte is given up, so in E2 41 42 the letters "AB" are read again and survive.
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return 0xFFFD;
    }
    point = (point << 6) | (byte(at + i) & 0x3F);
  }
  // The smallest code point each length may carry: C0 80 decodes to 0, below 0x80, and becomes one
  // U+FFFD for both bytes.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  at += length;
  if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0xFFFD;
  return point;
}

void AppendUtf8(std::string& out, char32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

bool IsControl(char32_t point) {
  return point < 0x20 || (point >= 0x7F && point < 0xA0) || point == 0x2028 || point == 0x2029 ||
         (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

}  // namespace

std::string PeerText(std::string_view text) {
  std::string out;
  size_t shown = 0;
  for (size_t at = 0; at < text.size();) {
    const char32_t point = NextCodePoint(text, at);
    if (IsControl(point)) continue;
    // Tested after the control filter and before the append: exactly 14 characters get no
    // ellipsis, a 15th turns into it, and trailing control characters cause none.
    if (shown == kMaxPeerTextChars) {
      out += "\u2026";
      break;
    }
    AppendUtf8(out, point);
    ++shown;
  }
  return out;
}

std::string BuiltInAvatarSprite(std::string_view name) {
  constexpr std::string_view kFolder = "UI/Sprite/Avatars/Avatar";
  constexpr int kShipped = 4;
  if (name.substr(0, kFolder.size()) == kFolder) {
    const std::string_view digit = name.substr(kFolder.size());
    if (digit.size() == 1 && digit[0] >= '0' && digit[0] < '0' + kShipped) return std::string(name);
  }
  int index = 0;
  if (name.size() > 7 && name.substr(0, 7) == "avatar_") {
    for (char c : name.substr(7)) {
      if (c < '0' || c > '9') {
        index = 0;
        break;
      }
      // The modulo stops long digit runs from overflowing and keeps the outcome, as 1000 is a
      // multiple of kShipped: "avatar_1234567" leaves 567, and both numbers give drawing 3.
      index = (index * 10 + (c - '0')) % 1000;
    }
  }
  return std::string(kFolder) + std::to_string(index % kShipped);
}

void AppLinkOpener::Open(std::string appLink, std::string webLink) {
  // An earlier wait ends first, or its web page could open on top of this link.
  StopRoutine(fallback_);
  focusLost_ = false;
  device::Device::Of(engine()).OpenUrl(appLink);
  fallback_ = StartRoutine(Fallback(std::move(webLink)));
}

void AppLinkOpener::OnAppPause(bool paused) {
  if (paused) focusLost_ = true;
}

engine::Routine AppLinkOpener::Fallback(std::string webLink) {
  double waited = 0;
  // The tolerance ends the wait when rounded frame times add up to just under a second.
  while (waited + 1e-6 < kFallbackSeconds) {
    co_await engine::NextFrame{};
    waited += time().deltaTime();
    if (!device::Device::Of(engine()).isFocused()) focusLost_ = true;
  }
  if (!focusLost_) device::Device::Of(engine()).OpenUrl(webLink);
}

}  // namespace progression
