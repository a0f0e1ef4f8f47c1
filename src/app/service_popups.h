#pragma once

namespace engine {
class Engine;
}

namespace app {

// The window's faces of the local consent service: the consent form and the
// privacy-options form are a question over everything (the loading screen
// too), Yes giving consent and No refusing it.
void ShowConsentFormsInPopups(engine::Engine& engine);

// The window's face of the local social network's login: a dialog over
// everything with one button per identity; its close cancels the login.
void ShowSocialLoginInPopups(engine::Engine& engine);

// The window's faces of the local ad services: each full-screen ad is a
// popup over everything with its placement, a countdown and a close button
// (a rewarded video closed before its countdown ends earns nothing); the
// banner is a strip at the bottom of the screen. Ads play for kAdSeconds.
void ShowAdsInPopups(engine::Engine& engine);
inline constexpr double kAdSeconds = 5;

}  // namespace app
