// The account session: installation identifiers, sign-in, token renewal, the
// session check of the settings dialog, sign-out, and failure classification.
// Tokens and credentials live in the caller's OpenAISettings record; every read
// or write of them during a session operation happens under SessionMutex().
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "settings/settings.h"

inline constexpr char16_t kMachineIdValue[] = u"LumoraMachineId";

struct SessionStatus {
  int state = 1;  // 0 signed in, 1 signed out or sign-in needed, 2 service unreachable
  std::u16string email;
  std::u16string message;
};

// The one process-wide session lock.
std::mutex& SessionMutex();

// A new identifier: GUID text without braces (36 units), or "hwp-<ticks>".
std::u16string NewClientId();
// The per-user machine id, created and stored on first use.
std::u16string GetOrCreateMachineId();

// Caller holds the lock: gives the record a device id when it has none (and saves).
void EnsureDeviceId(OpenAISettings& settings);
// Caller holds the lock: forgets both tokens (and the password when asked), then saves.
void ClearTokens(OpenAISettings& settings, bool alsoPassword);

// Caller holds the lock: when `error` says this device was revoked, signs out as a
// sign-out does (tokens and password forgotten) and returns true.
bool SignOutIfDeviceRevoked(OpenAISettings& settings, std::u16string_view error);

// The three below expect the caller to hold SessionMutex() (or to be alone).
// Renews both tokens with the refresh token.
bool RefreshSession(OpenAISettings& settings, std::u16string& error);
// Signs in with the stored e-mail and password.
bool LoginWithPassword(OpenAISettings& settings, std::u16string& error);
// Refresh first, stored password second (never after "device_revoked", which signs
// out instead); clears tokens when the refresh names another revocation.
bool Reauthenticate(OpenAISettings& settings, std::u16string& error);

// Takes the lock; succeeds at once when an access token is present.
bool EnsureAuthenticated(OpenAISettings& settings, std::u16string& error);
// Revokes this device and forgets tokens and password; network failures change nothing.
bool LogoutDevice(OpenAISettings& settings, std::u16string& message);
// The status line of the settings dialog: signed in, signed out or unreachable.
SessionStatus CheckSession(OpenAISettings& settings);

bool IsNetworkError(std::u16string_view text);
bool IsAuthError(std::u16string_view text);
bool IsRevokedError(std::u16string_view text);
// The service revoked this device ("device_revoked"); only signing in again helps.
bool IsDeviceRevokedError(std::u16string_view text);
