// The transport on Windows: WinHTTP in synchronous mode, one set of handles per request.
#include <windows.h>
#include <winhttp.h>

#include <string>

#include "common/text.h"
#include "service/http.h"

namespace {

constexpr DWORD kHostBufferUnits = 512;
constexpr DWORD kPathBufferUnits = 2048;
constexpr char16_t kTimeoutFormat[] = u"%s failed (WinHTTP timeout after %d ms).";
constexpr char16_t kErrorFormat[] = u"%s failed (WinHTTP error %lu).";
// Wine's WinHTTP reports a socket receive time-out as the Winsock code instead.
constexpr DWORD kSocketTimeout = 10060;  // WSAETIMEDOUT

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// Closes one WinHTTP handle when it goes out of scope.
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  ~InternetHandle() {
    if (handle_) WinHttpCloseHandle(handle_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HINTERNET handle_;
};

// Records the failure of a WinHTTP call made from sending on.
void SetCallFailure(HttpResult& result, const char16_t* function, uint32_t timeoutMs) {
  result.winError = GetLastError();
  result.timedOut = result.winError == ERROR_WINHTTP_TIMEOUT || result.winError == kSocketTimeout;
  result.error = result.timedOut ? Format16(kTimeoutFormat, function, static_cast<int>(timeoutMs))
                                 : Format16(kErrorFormat, function, static_cast<unsigned long>(result.winError));
}

// Step 9: reads the body in the chunk sizes WinHTTP reports; false on a failed read.
bool ReadBody(HINTERNET request, std::string& bytes, HttpResult& result, uint32_t timeoutMs) {
  for (;;) {
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request, &available)) {
      SetCallFailure(result, u"WinHttpQueryDataAvailable", timeoutMs);
      return false;
    }
    if (available == 0) return true;
    std::string chunk(available, '\0');
    DWORD read = 0;
    if (!WinHttpReadData(request, chunk.data(), available, &read)) {
      SetCallFailure(result, u"WinHttpReadData", timeoutMs);
      return false;
    }
    if (read == 0) {
      result.error = u"WinHttpReadData returned 0 bytes.";
      return false;
    }
    bytes.append(chunk.data(), read);
  }
}

std::u16string DecodeBody(const std::string& bytes) {
  const size_t zero = bytes.find('\0');
  return Utf8ToUtf16(std::string_view(bytes).substr(0, zero));
}

}  // namespace

bool CrackUrl(const std::u16string& url, CrackedUrl& out) {
  wchar_t host[kHostBufferUnits] = {};
  wchar_t path[kPathBufferUnits] = {};
  URL_COMPONENTS parts = {};
  parts.dwStructSize = sizeof(parts);
  parts.lpszHostName = host;
  parts.dwHostNameLength = kHostBufferUnits;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = kPathBufferUnits;
  if (!WinHttpCrackUrl(Wide(url), 0, 0, &parts)) return false;
  out.host.assign(reinterpret_cast<const char16_t*>(host), parts.dwHostNameLength);
  out.path.assign(reinterpret_cast<const char16_t*>(path), parts.dwUrlPathLength);
  out.port = parts.nPort;
  out.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  return true;
}

HttpResult HttpRequest(const HttpEndpoint& endpoint, std::u16string_view method,
                       std::u16string_view body, std::u16string_view headers) {
  HttpResult result;
  if (!endpoint.error.empty()) {
    result.error = endpoint.error;
    return result;
  }
  const uint32_t timeoutMs = GetHttpTransportConfig().timeoutMs;
  std::string utf8Body = Utf16ToUtf8(body);
  const std::u16string methodText(method);
  const std::u16string headerText(headers);

  // The system's default proxy, except for this machine's own services (see IsLoopbackHost).
  const DWORD access = IsLoopbackHost(endpoint.host) ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_DEFAULT_PROXY;
  InternetHandle session(WinHttpOpen(Wide(std::u16string(kHttpUserAgent)), access, WINHTTP_NO_PROXY_NAME,
                                     WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) {
    result.error = u"WinHttpOpen failed.";
    return result;
  }
  InternetHandle connection(WinHttpConnect(session.get(), Wide(endpoint.host), endpoint.port, 0));
  if (!connection) {
    result.error = u"WinHttpConnect failed.";
    return result;
  }
  InternetHandle request(WinHttpOpenRequest(connection.get(), Wide(methodText), Wide(endpoint.path), nullptr,
                                            WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                            endpoint.secure ? WINHTTP_FLAG_SECURE : 0));
  if (!request) {
    result.error = u"WinHttpOpenRequest failed.";
    return result;
  }
  const int t = static_cast<int>(timeoutMs);
  WinHttpSetTimeouts(request.get(), t, t, t, t);
  // The wait for the response headers has its own limit (90 s on Windows, none on
  // Wine); hold it to the same time-out so a server that never answers is bounded.
  DWORD headerTimeout = timeoutMs;
  WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headerTimeout, sizeof(headerTimeout));

  const DWORD bodyBytes = static_cast<DWORD>(utf8Body.size());
  if (!WinHttpSendRequest(request.get(), headerText.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : Wide(headerText),
                          headerText.empty() ? 0 : static_cast<DWORD>(-1),
                          utf8Body.empty() ? WINHTTP_NO_REQUEST_DATA : utf8Body.data(), bodyBytes, bodyBytes,
                          0)) {
    SetCallFailure(result, u"WinHttpSendRequest", timeoutMs);
    return result;
  }
  if (!WinHttpReceiveResponse(request.get(), nullptr)) {
    SetCallFailure(result, u"WinHttpReceiveResponse", timeoutMs);
    return result;
  }
  DWORD status = 0;
  DWORD statusSize = sizeof(status);
  if (WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                          WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize, WINHTTP_NO_HEADER_INDEX))
    result.httpStatus = status;

  std::string bytes;
  result.ok = ReadBody(request.get(), bytes, result, timeoutMs);
  result.body = DecodeBody(bytes);
  return result;
}
