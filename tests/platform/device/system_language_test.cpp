/*
 * Checks how a locale name becomes a language name, which environment variable supplies it, and
 * when the local device reads it. The environment belongs to the whole process, so tests that
 * touch it hold a LocaleEnvironment, which starts them with no locale set and restores the old
 * values at the end.
 */
#include "platform/device/system_language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"

namespace device {
namespace {

TEST(SystemLanguage, LocaleNamesMapToTheLanguageNamesOfTheTables) {
  struct Case {
    const char* locale;
    const char* language;
  };
  for (const Case& c : {
           // Only the language part counts: the region, encoding and @ modifier are ignored, a
           // hyphen separates as well as an underscore, and case does not matter. Both id and in
           // give Indonesian. "eng" is Unknown because the whole part must match, not just its
           // first two letters.
           Case{"en_US.UTF-8", "English"},   Case{"ar_EG", "Arabic"},         Case{"zh_CN.UTF-8", "Chinese"},
           Case{"zh_TW", "Chinese"},         Case{"fr_FR@euro", "French"},    Case{"de_DE.ISO-8859-1", "German"},
           Case{"id_ID", "Indonesian"},      Case{"in_ID", "Indonesian"},     Case{"it_IT", "Italian"},
           Case{"ja_JP.eucJP", "Japanese"},  Case{"ko_KR", "Korean"},         Case{"pt_BR", "Portuguese"},
           Case{"ru_RU.KOI8-R", "Russian"},  Case{"es_MX", "Spanish"},        Case{"th_TH", "Thai"},
           Case{"tr_TR", "Turkish"},         Case{"vi_VN.UTF-8", "Vietnamese"}, Case{"VI", "Vietnamese"},
           Case{"nl_NL", "Dutch"},           Case{"nb_NO", "Norwegian"},      Case{"en-GB", "English"},
           Case{"C", "Unknown"},             Case{"C.UTF-8", "Unknown"},      Case{"POSIX", "Unknown"},
           Case{"", "Unknown"},              Case{"xx_YY", "Unknown"},        Case{"eng", "Unknown"},
       }) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(LanguageFromLocale(c.locale), c.language);
  }
}

// Sets locale variables for one test and puts the old ones back.
class LocaleEnvironment {
 public:
  LocaleEnvironment() {
    for (int i = 0; i < 3; ++i) {
      const char* value = std::getenv(kNames[i]);
      // Copied before unsetenv, which may invalidate the pointer. An empty optional means the
      // variable was unset, which differs from set but empty.
      saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
      unsetenv(kNames[i]);
    }
  }
  ~LocaleEnvironment() {
    for (int i = 0; i < 3; ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }
  // Only the names in kNames are restored afterwards, so pass no others.
  void Set(const char* name, const char* value) { setenv(name, value, 1); }

 private:
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::optional<std::string> saved_[3];
};

TEST(SystemLanguage, LcAllThenLcMessagesThenLang) {
  LocaleEnvironment environment;
  // The constructor has cleared all three variables, whatever the machine's own locale.
  EXPECT_EQ(SystemLanguageFromEnvironment(), "Unknown");
  environment.Set("LANG", "de_DE.UTF-8");
  EXPECT_EQ(SystemLanguageFromEnvironment(), "German");
  environment.Set("LC_MESSAGES", "ko_KR.UTF-8");
  EXPECT_EQ(SystemLanguageFromEnvironment(), "Korean");
  environment.Set("LC_ALL", "fr_FR.UTF-8");
  EXPECT_EQ(SystemLanguageFromEnvironment(), "French");
  // The lookup falls through to LC_MESSAGES, still ko_KR, and not to LANG's German.
  environment.Set("LC_ALL", "");  // empty counts as unset
  EXPECT_EQ(SystemLanguageFromEnvironment(), "Korean");
}

TEST(SystemLanguage, TheLocalDeviceReadsItOnceAndTestsCanSetIt) {
  LocaleEnvironment environment;
  environment.Set("LANG", "vi_VN.UTF-8");
  engine::HeadlessApp app;
  LocalDevice& device = LocalDevice::InstallOn(app.engine());
  // Changed after the device was installed but before its language was first asked for, so the
  // value must have been read at installation.
  environment.Set("LANG", "ja_JP.UTF-8");
  EXPECT_EQ(device.systemLanguage(), "Vietnamese");
  // An explicit setting replaces the value read from the environment.
  device.SetSystemLanguage("Spanish");
  EXPECT_EQ(Device::Of(app.engine()).systemLanguage(), "Spanish");
}

}  // namespace
}  // namespace device
