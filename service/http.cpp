// The portable half of the transport: endpoint resolution, headers and options.
#include "service/http.h"

#include <mutex>

#include "platform/env.h"
#include "service/service_text.h"
#include "settings/settings.h"

namespace {

constexpr size_t kVariableBufferUnits = 1024;  // longer values do not fit and are ignored

std::mutex g_configMutex;
HttpTransportConfig g_config;

std::u16string StripTrailingSlashes(std::u16string url) {
  while (!url.empty() && url.back() == u'/') url.pop_back();
  return url;
}

std::u16string BaseUrlFromVariable() {
  std::optional<std::u16string> value = Env().GetVariable(kApiBaseUrlVariable);
  if (!value || value->empty() || value->size() >= kVariableBufferUnits) return {};
  return TrimServiceText(*value);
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

std::u16string EffectiveBaseUrl(const OpenAISettings& settings) {
  std::u16string base = TrimServiceText(settings.apiBaseUrl);
  // The stored default counts as "not configured", so the variable can still apply.
  if (base.empty() || StripTrailingSlashes(base) == kDefaultApiBaseUrl) {
    std::u16string fromVariable = BaseUrlFromVariable();
    if (!fromVariable.empty()) base = fromVariable;
  }
  if (base.empty()) base = kDefaultApiBaseUrl;
  return StripTrailingSlashes(base);
}

HttpEndpoint ResolveEndpoint(const OpenAISettings& settings, std::u16string_view servicePath) {
  HttpEndpoint endpoint = DefaultEndpoint(servicePath);
  CrackedUrl cracked;
  if (!CrackUrl(EffectiveBaseUrl(settings) + std::u16string(servicePath), cracked)) return endpoint;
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
