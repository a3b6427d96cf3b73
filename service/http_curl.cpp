// The transport on Linux: libcurl, one easy handle per request, certificate
// verification on, the same per-phase time-out as the Windows build.
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

#include "common/text.h"
#include "service/http.h"

namespace {

constexpr size_t kHostBufferUnits = 512;
constexpr size_t kPathBufferUnits = 2048;
constexpr char16_t kTimeoutFormat[] = u"%s failed (curl network timeout after %u ms).";
constexpr char16_t kErrorFormat[] = u"%s failed (curl network error %d: %S).";

using Clock = std::chrono::steady_clock;

void EnsureCurlGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlText {
  char* text = nullptr;
  ~CurlText() { curl_free(text); }
};

// What the callbacks learn while the request runs.
struct Transfer {
  std::string body;
  bool headersDone = false;
  bool requestSent = false;
  bool idleTimeout = false;
  uint32_t timeoutMs = kDefaultHttpTimeoutMs;
  curl_off_t lastBytes = -1;
  Clock::time_point lastActivity = Clock::now();
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  static_cast<Transfer*>(user)->body.append(data, size * count);
  return size * count;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  // The blank line ends the header block of the final response.
  const size_t n = size * count;
  if (n == 2 && data[0] == '\r' && data[1] == '\n') static_cast<Transfer*>(user)->headersDone = true;
  return n;
}

// A phase that sees no byte move for the time-out fails, as WinHTTP's receive time-out does.
int OnProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
  Transfer& t = *static_cast<Transfer*>(user);
  if (ultotal == ulnow) t.requestSent = true;
  const Clock::time_point now = Clock::now();
  if (dlnow + ulnow != t.lastBytes) {
    t.lastBytes = dlnow + ulnow;
    t.lastActivity = now;
    return 0;
  }
  const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - t.lastActivity);
  if (idle.count() >= static_cast<long long>(t.timeoutMs)) {
    t.idleTimeout = true;
    return 1;
  }
  return 0;
}

std::string RequestUrl(const HttpEndpoint& endpoint) {
  std::string host = Utf16ToUtf8(endpoint.host);
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  return std::string(endpoint.secure ? "https://" : "http://") + host + ":" +
         std::to_string(endpoint.port) + Utf16ToUtf8(endpoint.path);
}

// Our header lines, minus the defaults libcurl would add and WinHTTP does not send.
curl_slist* HeaderList(std::u16string_view headers) {
  curl_slist* list = nullptr;
  bool hasContentType = false;
  size_t start = 0;
  while (start < headers.size()) {
    size_t end = headers.find(u"\r\n", start);
    if (end == std::u16string_view::npos) end = headers.size();
    const std::u16string_view line = headers.substr(start, end - start);
    if (!line.empty()) {
      hasContentType |= EqualsIgnoreAsciiCase(line.substr(0, 13), u"content-type:");
      list = curl_slist_append(list, Utf16ToUtf8(line).c_str());
    }
    start = end + 2;
  }
  list = curl_slist_append(list, "Expect:");
  list = curl_slist_append(list, "Accept:");
  if (!hasContentType) list = curl_slist_append(list, "Content-Type:");
  return list;
}

const char16_t* FailedStep(CURL* h, CURLcode code, const Transfer& t, bool secure) {
  if (code == CURLE_COULDNT_RESOLVE_HOST) return u"ResolveHost";
  curl_off_t connected = 0;
  curl_off_t handshaken = 0;
  curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connected);
  curl_easy_getinfo(h, CURLINFO_APPCONNECT_TIME_T, &handshaken);
  if (connected == 0) return u"Connect";
  if (secure && handshaken == 0) return u"TlsHandshake";
  if (t.headersDone) return u"ReadData";
  return t.requestSent ? u"ReceiveResponse" : u"SendRequest";
}

std::u16string DecodeBody(const std::string& bytes) {
  const size_t zero = bytes.find('\0');
  return Utf8ToUtf16(std::string_view(bytes).substr(0, zero));
}

void SetOptions(CURL* h, std::u16string_view method,
                const std::string& body, curl_slist* headers, Transfer& t,
                const HttpTransportConfig& config, const std::string& url, bool direct) {
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_USERAGENT, NarrowAscii(kHttpUserAgent).c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // Loopback goes direct; other hosts follow the environment's proxy settings.
  if (direct) curl_easy_setopt(h, CURLOPT_PROXY, "");
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!config.caBundlePath.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, config.caBundlePath.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config.timeoutMs));
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  if (method == u"GET" && body.empty()) {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    return;
  }
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
  if (method != u"POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, NarrowAscii(method).c_str());
}

}  // namespace

bool CrackUrl(const std::u16string& url, CrackedUrl& out) {
  std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, Utf16ToUtf8(url).c_str(), 0) != CURLUE_OK)
    return false;
  CurlText scheme, host, port, path;
  if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK ||
      curl_url_get(handle.get(), CURLUPART_HOST, &host.text, 0) != CURLUE_OK ||
      curl_url_get(handle.get(), CURLUPART_PORT, &port.text, CURLU_DEFAULT_PORT) != CURLUE_OK ||
      curl_url_get(handle.get(), CURLUPART_PATH, &path.text, 0) != CURLUE_OK)
    return false;
  const std::string schemeText = scheme.text;
  if (schemeText != "http" && schemeText != "https") return false;
  CrackedUrl cracked;
  cracked.host = Utf8ToUtf16(host.text);
  cracked.path = Utf8ToUtf16(path.text);
  // The Windows split fails when a part does not fit its buffer; keep the same limits.
  if (cracked.host.size() >= kHostBufferUnits || cracked.path.size() >= kPathBufferUnits) return false;
  cracked.port = static_cast<uint16_t>(std::stoul(port.text));
  cracked.secure = schemeText == "https";
  out = cracked;
  return true;
}

HttpResult HttpRequest(const HttpEndpoint& endpoint, std::u16string_view method,
                       std::u16string_view body, std::u16string_view headers) {
  HttpResult result;
  if (!endpoint.error.empty()) {
    result.error = endpoint.error;
    return result;
  }
  EnsureCurlGlobalInit();
  const HttpTransportConfig config = GetHttpTransportConfig();
  std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
  if (!handle) {
    result.error = u"curl_easy_init failed.";
    return result;
  }
  const std::string utf8Body = Utf16ToUtf8(body);
  const std::string url = RequestUrl(endpoint);
  std::unique_ptr<curl_slist, SlistDeleter> headerList(HeaderList(headers));
  Transfer transfer;
  transfer.timeoutMs = config.timeoutMs;
  SetOptions(handle.get(), method, utf8Body, headerList.get(), transfer, config, url, IsLoopbackHost(endpoint.host));

  const CURLcode code = curl_easy_perform(handle.get());
  long status = 0;
  curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
  result.httpStatus = static_cast<uint32_t>(status);
  result.body = DecodeBody(transfer.body);
  if (code == CURLE_OK) {
    result.ok = true;
    return result;
  }
  const char16_t* step = FailedStep(handle.get(), code, transfer, endpoint.secure);
  result.winError = static_cast<uint32_t>(code);
  result.timedOut = transfer.idleTimeout || code == CURLE_OPERATION_TIMEDOUT;
  result.error = result.timedOut ? Format16(kTimeoutFormat, step, config.timeoutMs)
                                 : Format16(kErrorFormat, step, static_cast<int>(code),
                                            curl_easy_strerror(code));
  return result;
}
