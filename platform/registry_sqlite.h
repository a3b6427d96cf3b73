// The Linux registry store: an SQLite file (see registry_sqlite.cpp).
#pragma once

#include <memory>
#include <string>

#include "platform/registry.h"

std::unique_ptr<RegistryStore> MakeSqliteRegistry(const std::string& path);
// ConfigDir() + "/registry.sqlite3".
std::string DefaultRegistryFile();
