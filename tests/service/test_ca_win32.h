// Makes the test CA a trusted root for the current user, so WinHTTP (under Wine,
// its certificate chain check through crypt32) accepts the reference service's
// certificate exactly as it would a public one. Include from one test file only.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <string>
#include <vector>

#include "reference_service.h"

namespace lumora_test {

// Adds the PEM certificate at `pemPath` to the user's Root store; false with a reason.
bool TrustTestCertificateAuthority(const std::string& pemPath, std::string& problem) {
  const std::string pem = ReadWholeFile(pemPath);
  DWORD size = 0;
  if (pem.empty() || !CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                                           nullptr, &size, nullptr, nullptr)) {
    problem = "cannot read the test CA at " + pemPath;
    return false;
  }
  std::vector<BYTE> der(size);
  CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size,
                       nullptr, nullptr);
  if (!CertAddEncodedCertificateToSystemStoreW(L"Root", der.data(), size)) {
    problem = "CertAddEncodedCertificateToSystemStoreW failed: " + std::to_string(GetLastError());
    return false;
  }
  return true;
}

// Trusts the running service's CA once, before the first test.
class TrustedTestCa : public testing::Environment {
 public:
  void SetUp() override {
    const ServiceInfo& info = ReferenceService();
    std::string problem;
    if (info.running && !TrustTestCertificateAuthority(info.caFile, problem)) FAIL() << problem;
  }
};

}  // namespace lumora_test
