// The portable half of the transport: endpoint resolution, headers and options.
#include "service/http.h"

#include <mutex>

#include "common/text.h"
#include "platform/env.h"
#include "service/service_text.h"
#include "settings/settings.h"

namespace {

constexpr size_t kVariableBufferUnits = 1024;  // longer values do not fit
constexpr size_t kShownValueUnits = 80;        // how much of a rejected value a message repeats
constexpr char16_t kInvalidBaseUrl[] =
    u"The service address '%s' (%s) is not an http:// or https:// URL; nothing was sent.";
constexpr char16_t kVariableTooLong[] =
    u"The service address '%s...' (LUMORA_API_BASE_URL) is longer than 1023 characters; nothing was sent.";
constexpr char16_t kFromSettings[] = u"settings value LumoraApiBaseUrl";

std::mutex g_configMutex;
HttpTransportConfig g_config;

std::u16string StripTrailingSlashes(std::u16string url) {
  while (!url.empty() && url.back() == u'/') url.pop_back();
  return url;
}

bool StartsWithHttpScheme(std::u16string_view url) {
  const std::u16string lower = LowerServiceText(url.substr(0, 8));
  return lower.starts_with(u"http://") || lower.starts_with(u"https://");
}

BaseUrlChoice Rejected(const std::u16string& value, const char16_t* origin) {
  return {value, Format16(kInvalidBaseUrl, value.substr(0, kShownValueUnits).c_str(), origin)};
}

// The variable's value; nullopt when it is unset or blank.
std::optional<BaseUrlChoice> BaseUrlFromVariable() {
  std::optional<std::u16string> value = Env().GetVariable(kApiBaseUrlVariable);
  if (!value || TrimServiceText(*value).empty()) return std::nullopt;
  if (value->size() >= kVariableBufferUnits)
    return BaseUrlChoice{*value, Format16(kVariableTooLong, value->substr(0, kShownValueUnits).c_str())};
  const std::u16string url = StripTrailingSlashes(TrimServiceText(*value));
  if (!IsUsableBaseUrl(url)) return Rejected(url, kApiBaseUrlVariable);
  return BaseUrlChoice{url, {}};
}

HttpEndpoint DefaultEndpoint(std::u16string_view servicePath) {
  HttpEndpoint endpoint;
  CrackedUrl cracked;
  if (CrackUrl(kDefaultApiBaseUrl, cracked)) endpoint.host = cracked.host;
  endpoint.port = 443;
  endpoint.secure = true;
  endpoint.path = std::u16string(servicePath);
  return endpoint;
}

}  // namespace

HttpTransportConfig GetHttpTransportConfig() {
  std::lock_guard<std::mutex> lock(g_configMutex);
  return g_config;
}

void SetHttpTransportConfig(const HttpTransportConfig& config) {
  std::lock_guard<std::mutex> lock(g_configMutex);
  g_config = config;
}

bool IsUsableBaseUrl(std::u16string_view url) {
  CrackedUrl cracked;
  return StartsWithHttpScheme(url) && CrackUrl(std::u16string(url) + u"/v1/me", cracked) && !cracked.host.empty();
}

BaseUrlChoice ChooseBaseUrl(const OpenAISettings& settings) {
  const std::u16string stored = StripTrailingSlashes(TrimServiceText(settings.apiBaseUrl));
  // The stored default counts as "not configured", so the variable can still apply.
  if (stored.empty() || stored == kDefaultApiBaseUrl) {
    if (std::optional<BaseUrlChoice> fromVariable = BaseUrlFromVariable()) return *fromVariable;
    return {kDefaultApiBaseUrl, {}};
  }
  if (!IsUsableBaseUrl(stored)) return Rejected(stored, kFromSettings);
  return {stored, {}};
}

std::u16string EffectiveBaseUrl(const OpenAISettings& settings) { return ChooseBaseUrl(settings).url; }

HttpEndpoint ResolveEndpoint(const OpenAISettings& settings, std::u16string_view servicePath) {
  HttpEndpoint endpoint = DefaultEndpoint(servicePath);
  const BaseUrlChoice base = ChooseBaseUrl(settings);
  CrackedUrl cracked;
  if (!base.error.empty() || !CrackUrl(base.url + std::u16string(servicePath), cracked)) {
    endpoint.error = !base.error.empty() ? base.error : Rejected(base.url, kFromSettings).error;
    return endpoint;
  }
  if (!cracked.host.empty()) endpoint.host = cracked.host;
  if (!cracked.path.empty()) endpoint.path = cracked.path;
  endpoint.port = cracked.port;
  endpoint.secure = cracked.secure;
  return endpoint;
}

bool IsLoopbackHost(std::u16string_view host) {
  if (host.size() > 2 && host.front() == u'[' && host.back() == u']') host = host.substr(1, host.size() - 2);
  if (host == u"::1") return true;
  std::u16string lower(host);
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  if (lower == u"localhost" || lower == u"localhost.") return true;
  // 127.0.0.0/8: four dot-separated decimal parts, the first 127.
  if (!lower.starts_with(u"127.")) return false;
  int parts = 2;  // "127" is the first; the rest follows the dot
  bool digitSeen = false;
  for (char16_t c : lower.substr(4)) {
    if (c == u'.') {
      if (!digitSeen) return false;
      ++parts;
      digitSeen = false;
    } else if (c >= u'0' && c <= u'9') {
      digitSeen = true;
    } else {
      return false;
    }
  }
  return parts == 4 && digitSeen;
}

std::u16string BuildHeaders(std::u16string_view accessToken, bool jsonBody) {
  std::u16string headers;
  if (!accessToken.empty()) {
    headers += u"Authorization: Bearer ";
    headers += accessToken;
    headers += u"\r\n";
  }
  if (jsonBody) headers += u"Content-Type: application/json; charset=utf-8";
  return headers;
}
