/*
 * Converts server errors between JSON and NError and formats them as text. FromJson and ToJson use
 * the same five keys; ToString gives a one-line form and GenerateErrorReport one line per detail.
 * The details are optional, and both directions keep "none" apart from "empty". GetErrorCode is
 * separate: it packs the connection state at the moment of the call into a short code.
 */
#include "online/socket/n_error.h"

#include "online/n_socket.h"
#include "online/socket/json_fields.h"
#include "online/socket/ping_panel.h"

namespace online {

std::string ToString(NErrorCode code) {
  switch (code) {
    case NErrorCode::Success: return "Success";
    case NErrorCode::Unknown: return "Unknown";
    case NErrorCode::UnknownSource: return "UnknownSource";
    case NErrorCode::AccountBanned: return "AccountBanned";
    case NErrorCode::MultiDeviceOnline: return "MultiDeviceOnline";
    case NErrorCode::FACEBOOK_ALREADY_LINK: return "FACEBOOK_ALREADY_LINK";
    case NErrorCode::CheckInternet: return "CheckInternet";
    case NErrorCode::Logining: return "Logining";
    case NErrorCode::NotLogin: return "NotLogin";
    case NErrorCode::UpdateRequire: return "UpdateRequire";
    case NErrorCode::ServerDown: return "ServerDown";
  }
  // Reached by numbers without a named code, which FromJson lets through; they print as digits.
  return std::to_string(static_cast<int>(code));
}

// With code NotLogin, message "m" and details a: [x, y], b: [z], this gives "KestleError(NotLogin,
// m - Details: a: x, y | b: z)". Without details it ends right after the message.
std::string NError::ToString() const {
  std::string text = "KestleError(" + online::ToString(Error) + ", " + ErrorMessage.value_or("");
  if (ErrorDetails && !ErrorDetails->empty()) {
    text += " - Details: ";
    bool firstKey = true;
    for (const auto& [key, texts] : *ErrorDetails) {
      if (!firstKey) text += " | ";
      firstKey = false;
      text += key + ": ";
      for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) text += ", ";
        text += texts[i];
      }
    }
  }
  return text + ")";
}

std::string NError::GenerateErrorReport() const {
  // One builder per thread, reused from report to report.
  thread_local std::string builder;
  // Needed because the text of the thread's previous report is still there. The return hands out a
  // copy, so a later call doesn't alter earlier reports.
  builder.clear();
  builder += ErrorMessage.value_or("");
  if (ErrorDetails) {
    for (const auto& [key, texts] : *ErrorDetails) {
      // The key is repeated for each text, so a key with an empty list adds no line.
      for (const std::string& text : texts) {
        builder += '\n';
        builder += key;
        builder += ": ";
        builder += text;
      }
    }
  }
  return builder;
}

engine::OrderedJson NError::ToJson() const {
  engine::OrderedJson json = engine::OrderedJson::object();
  json["Error"] = static_cast<int>(Error);
  json["ErrorMessage"] = ErrorMessage ? engine::OrderedJson(*ErrorMessage) : engine::OrderedJson();
  json["ClearData"] = ClearData;
  if (ErrorDetails) {
    engine::OrderedJson details = engine::OrderedJson::object();
    for (const auto& [key, texts] : *ErrorDetails) details[key] = texts;
    json["ErrorDetails"] = std::move(details);
  } else {
    json["ErrorDetails"] = nullptr;
  }
  json["CustomData"] = CustomData;
  return json;
}

NError NError::FromJson(const engine::OrderedJson& json) {
  NError error;
  if (!json.is_object()) return error;
  error.Error = static_cast<NErrorCode>(ReadInt(json, "Error"));
  error.ErrorMessage = ReadText(json, "ErrorMessage");
  error.ClearData = ReadBool(json, "ClearData");
  if (auto it = json.find("ErrorDetails"); it != json.end() && it->is_object()) {
    // Created even when the object is empty, so {} is written back as {} and not as null.
    error.ErrorDetails.emplace();
    // A key whose value is no array is kept with an empty list.
    for (const auto& [key, value] : it->items()) error.ErrorDetails->emplace_back(key, ReadTexts(*it, key.c_str()));
  }
  error.CustomData = ReadAny(json, "CustomData");
  return error;
}

// Joins site code, kind, internet flag and ping with "&" after a leading space: site 7, kind value
// 2, online, 45 ms gives " 7&2&1&45".
std::string TolvekErrorCodes::GetErrorCode(int siteCode, CantConnectCode kind) {
  return " " + std::to_string(siteCode) + "&" + std::to_string(static_cast<int>(kind)) + "&" +
         (NSocket::IntenetAvaiable() ? "1" : "0") + "&" + std::to_string(PingPanel::PingMs());
}

}  // namespace online
