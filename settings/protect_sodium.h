// The Linux protector: XChaCha20-Poly1305 with a random per-user key kept in a
// 0600 file. The entropy and the description are authenticated with each blob.
#pragma once

#include <memory>
#include <string>

#include "settings/protect.h"

// A protector whose key lives in `keyFile` (created on first use).
std::unique_ptr<SecretProtector> MakeSodiumProtector(std::string keyFile);
// ConfigDir() + "/secret.key".
std::string DefaultSecretKeyFile();
