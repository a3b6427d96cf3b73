// The registry on Linux: an SQLite file in the user's configuration directory
// (mode 0600). Every write is one transaction, so a crash never leaves half a value.
#include <sqlite3.h>
#include <sys/stat.h>

#include <mutex>

#include "common/text.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/registry_sqlite.h"

namespace {

std::string Fold(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = AsciiLower(c);
  return Utf16ToUtf8(out);
}

std::u16string Trimmed(std::u16string_view key) {
  while (!key.empty() && key.front() == u'\\') key.remove_prefix(1);
  while (!key.empty() && key.back() == u'\\') key.remove_suffix(1);
  return std::u16string(key);
}

// One prepared statement, finalized on scope exit.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement& Bind(int i, const std::string& s) {
    sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); return *this; }
  Statement& BindBlob(int i, const std::vector<uint8_t>& b) {
    sqlite3_bind_blob(stmt_, i, b.empty() ? "" : static_cast<const void*>(b.data()),
                      static_cast<int>(b.size()), SQLITE_TRANSIENT);
    return *this;
  }
  bool Step() { return StepCode() == SQLITE_ROW; }
  int StepCode() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  bool Run() { return stmt_ && sqlite3_step(stmt_) == SQLITE_DONE; }
  std::string Text(int col) {
    const auto* p = sqlite3_column_text(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(stmt_, col)) : std::string();
  }
  int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }
  std::vector<uint8_t> Blob(int col) {
    const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, col));
    return p ? std::vector<uint8_t>(p, p + sqlite3_column_bytes(stmt_, col)) : std::vector<uint8_t>();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteRegistry final : public RegistryStore {
 public:
  explicit SqliteRegistry(const std::string& path) {
    EnsureParentDir(path);
    const mode_t old = ::umask(0077);
    const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    ::umask(old);
    if (rc != SQLITE_OK) { sqlite3_close(db_); db_ = nullptr; return; }
    ::chmod(path.c_str(), 0600);
    sqlite3_busy_timeout(db_, 5000);
    Exec("CREATE TABLE IF NOT EXISTS keys(path TEXT PRIMARY KEY, parent TEXT NOT NULL, name TEXT NOT NULL);"
         "CREATE TABLE IF NOT EXISTS vals(key TEXT NOT NULL, folded TEXT NOT NULL, name TEXT NOT NULL,"
         " type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key, folded));");
  }
  ~SqliteRegistry() override { sqlite3_close(db_); }

  bool ok() const { return db_ != nullptr; }

  bool KeyExists(std::u16string_view key) override {
    std::lock_guard lock(mutex_);
    return db_ && Statement(db_, "SELECT 1 FROM keys WHERE path=?").Bind(1, Fold(Trimmed(key))).Step();
  }
  bool CreateKey(std::u16string_view key) override {
    std::lock_guard lock(mutex_);
    return Transaction([&] { return AddKey(Trimmed(key)); });
  }
  RegRead ReadValue(std::u16string_view key, std::u16string_view name) override {
    std::lock_guard lock(mutex_);
    if (!db_) return {kRegAccessDenied};
    Statement q(db_, "SELECT type, data FROM vals WHERE key=? AND folded=?");
    q.Bind(1, Fold(Trimmed(key))).Bind(2, Fold(name));
    switch (q.StepCode()) {
      case SQLITE_ROW: return {kRegOk, RegValue{static_cast<RegType>(q.Int(0)), q.Blob(1)}};
      case SQLITE_DONE: return {kRegNotFound};
      default: return {kRegCorrupt};  // not a database, damaged, locked past the timeout
    }
  }
  bool SetValue(std::u16string_view key, std::u16string_view name, const RegValue& value) override {
    std::lock_guard lock(mutex_);
    return Transaction([&] {
      const std::u16string k = Trimmed(key);
      return AddKey(k) &&
             Statement(db_, "INSERT OR REPLACE INTO vals(key, folded, name, type, data) VALUES(?,?,?,?,?)")
                 .Bind(1, Fold(k)).Bind(2, Fold(name)).Bind(3, Utf16ToUtf8(name))
                 .Bind(4, static_cast<int64_t>(value.type)).BindBlob(5, value.data).Run();
    });
  }
  long RemoveValue(std::u16string_view key, std::u16string_view name) override {
    std::lock_guard lock(mutex_);
    if (!db_) return kRegAccessDenied;
    const bool ok = Statement(db_, "DELETE FROM vals WHERE key=? AND folded=?")
                        .Bind(1, Fold(Trimmed(key))).Bind(2, Fold(name)).Run();
    if (!ok) return kRegCorrupt;
    return sqlite3_changes(db_) > 0 ? kRegOk : kRegNotFound;
  }
  bool DeleteTree(std::u16string_view key) override {
    std::lock_guard lock(mutex_);
    const std::string path = Fold(Trimmed(key));
    bool existed = false;
    const bool done = Transaction([&] {
      existed = Statement(db_, "SELECT 1 FROM keys WHERE path=?").Bind(1, path).Step();
      const std::string like = EscapeLike(path) + "\\%";
      return Statement(db_, "DELETE FROM keys WHERE path=? OR path LIKE ? ESCAPE '!'").Bind(1, path).Bind(2, like).Run() &&
             Statement(db_, "DELETE FROM vals WHERE key=? OR key LIKE ? ESCAPE '!'").Bind(1, path).Bind(2, like).Run();
    });
    return done && existed;
  }
  std::vector<std::u16string> ValueNames(std::u16string_view key) override {
    std::lock_guard lock(mutex_);
    std::vector<std::u16string> names;
    if (!db_) return names;
    Statement q(db_, "SELECT name FROM vals WHERE key=? ORDER BY folded");
    q.Bind(1, Fold(Trimmed(key)));
    while (q.Step()) names.push_back(Utf8ToUtf16(q.Text(0)));
    return names;
  }
  std::vector<std::u16string> SubkeyNames(std::u16string_view key) override {
    std::lock_guard lock(mutex_);
    std::vector<std::u16string> names;
    if (!db_) return names;
    Statement q(db_, "SELECT name FROM keys WHERE parent=? AND path<>'' ORDER BY path");
    q.Bind(1, Fold(Trimmed(key)));
    while (q.Step()) names.push_back(Utf8ToUtf16(q.Text(0)));
    return names;
  }

 private:
  static std::string EscapeLike(const std::string& s) {
    std::string out;
    for (char c : s) {
      if (c == '%' || c == '_' || c == '!') out += '!';
      out += c;
    }
    return out;
  }

  void Exec(const char* sql) { if (db_) sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

  // Runs `body` inside one transaction; without the transaction nothing is written,
  // so a write is never half applied.
  template <class F>
  bool Transaction(F body) {
    if (!db_ || sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    if (!body()) {
      Exec("ROLLBACK");
      return false;
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    Exec("ROLLBACK");
    return false;
  }

  // Adds the key and its parents; keeps the spelling of the first write.
  bool AddKey(const std::u16string& written) {
    size_t end = 0;
    do {
      end = written.find(u'\\', end + 1);
      const std::u16string part = written.substr(0, end);
      const size_t slash = part.rfind(u'\\');
      const std::u16string parent = slash == std::u16string::npos ? u"" : part.substr(0, slash);
      const std::u16string name = slash == std::u16string::npos ? part : part.substr(slash + 1);
      if (!Statement(db_, "INSERT OR IGNORE INTO keys(path, parent, name) VALUES(?,?,?)")
               .Bind(1, Fold(part)).Bind(2, Fold(parent)).Bind(3, Utf16ToUtf8(name)).Run())
        return false;
    } while (end != std::u16string::npos);
    return true;
  }

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<RegistryStore> MakeSqliteRegistry(const std::string& path) {
  return std::make_unique<SqliteRegistry>(path);
}

std::string DefaultRegistryFile() { return ConfigDir() + "/registry.sqlite3"; }

std::unique_ptr<RegistryStore> MakePlatformRegistry() { return MakeSqliteRegistry(DefaultRegistryFile()); }
