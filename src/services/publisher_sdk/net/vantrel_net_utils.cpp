/*
 * Sends blocking HTTP requests through one shared client and turns each outcome into a returned
 * body or an exception. The shorter DoRequest overloads fill in empty headers or no body and end
 * in the first one, which builds the request, sends it and sorts the result. HasInternet uses the
 * same client but reports a plain yes or no. AbortAll and Resume act on that client, so they reach
 * the connectivity check as well as the ordinary requests.
 */
#include "services/publisher_sdk/net/vantrel_net_utils.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/data/text.h"
#include "platform/net/blocking_http.h"
#include "platform/net/http_status.h"

namespace publisher_sdk {
namespace {

bool IsBlank(std::string_view text) {
  // An empty text counts as blank, since all_of holds for an empty range. The cast matters because
  // isspace is undefined for negative char values, which UTF-8 bytes can give.
  return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

}  // namespace

VantrelNetUtils::VantrelNetUtils(ConnectivitySites sites, std::string locale)
    : client_(std::make_unique<net::BlockingHttpClient>()), sites_(std::move(sites)), locale_(std::move(locale)) {}

// Defined here because the header just forward-declares BlockingHttpClient, and unique_ptr needs
// the complete type to delete it.
VantrelNetUtils::~VantrelNetUtils() = default;

std::chrono::milliseconds VantrelNetUtils::EffectiveTimeout(std::chrono::milliseconds timeout) {
  // Only an exact zero is replaced; other values pass through unchanged.
  return timeout.count() == 0 ? std::chrono::milliseconds(kDefaultTimeout) : timeout;
}

std::string VantrelNetUtils::DoRequest(std::string_view method, std::string_view url, const Headers& headers,
                                       std::optional<std::string_view> jsonBody, std::chrono::milliseconds timeout) {
  net::BlockingRequest request;
  request.method = std::string(method);
  request.url = std::string(url);
  request.headers = headers;
  // The content type is set together with the body, so a request without a body carries neither.
  if (jsonBody && !IsBlank(*jsonBody)) {
    request.body = std::string(*jsonBody);
    request.contentType = "application/json; charset=utf-8";
  }
  request.timeout = EffectiveTimeout(timeout);
  net::BlockingResponse response = client_->Send(request);
  switch (response.result) {
    case net::BlockingResult::kAnswered:
      if (response.statusCode >= 200 && response.statusCode <= 299) return std::move(response.body);
      // FailureForLog subtracts the length of the status name from this message to get the body's
      // size, so the two must keep the same layout.
      throw HttpStatusException(response.statusCode, net::HttpStatusName(response.statusCode) + response.body);
    case net::BlockingResult::kTimedOut:
      throw HttpTimeoutException(response.error);
    case net::BlockingResult::kRefused:
      throw std::invalid_argument(response.error);
    case net::BlockingResult::kAborted:
    case net::BlockingResult::kTransportError:
      break;
  }
  // Aborted requests and transport errors leave the switch by break and share this exception.
  throw HttpTransportException(response.error);
}

std::string VantrelNetUtils::DoRequest(std::string_view method, std::string_view url,
                                       std::optional<std::string_view> jsonBody, std::chrono::milliseconds timeout) {
  return DoRequest(method, url, Headers{}, jsonBody, timeout);
}

std::string VantrelNetUtils::DoRequest(std::string_view method, std::string_view url, const Headers& headers,
                                       std::chrono::milliseconds timeout) {
  return DoRequest(method, url, headers, std::nullopt, timeout);
}

std::string VantrelNetUtils::DoRequest(std::string_view method, std::string_view url,
                                       std::chrono::milliseconds timeout) {
  return DoRequest(method, url, Headers{}, std::nullopt, timeout);
}

const std::string& VantrelNetUtils::ConnectivitySite() const {
  // Just the start of the locale is compared, ignoring case, so "fa_IR.UTF-8" picks the first
  // site. An empty locale falls through to the last.
  if (engine::StartsWithNoCase(locale_, "fa")) return sites_.persian;
  if (engine::StartsWithNoCase(locale_, "zh")) return sites_.chinese;
  return sites_.other;
}

bool VantrelNetUtils::HasInternet(int timeoutMillis, std::optional<std::string_view> url) {
  if (!url) return false;
  net::BlockingRequest request;
  request.url = ConnectivitySite();
  request.headers = {{"Connection", "close"}};
  // This path skips EffectiveTimeout, so zero or a negative value becomes 1 ms here and not 100
  // seconds.
  request.timeout = std::chrono::milliseconds(std::max(1, timeoutMillis));
  // Any status counts, even a 404 or 500: an answer of any kind shows that the network was
  // reached.
  return client_->Send(request).result == net::BlockingResult::kAnswered;
}

void VantrelNetUtils::AbortAll() { client_->AbortAll(); }
void VantrelNetUtils::Resume() { client_->Resume(); }
size_t VantrelNetUtils::inFlight() const { return client_->inFlight(); }

}  // namespace publisher_sdk
