#pragma once

#include <QString>

#include <exception>
#include <string>
#include <vector>

namespace tovantra::engine {

// Numeric codes carried by engine errors. Callers test codes rather than parse messages.
namespace ErrorCode {
inline constexpr int kGeneral = 1;
inline constexpr int kFileNotFound = 2;  // a table or file of the family is missing
inline constexpr int kCorruptFile = 3;   // the file is damaged or not a Paradox file
inline constexpr int kIoError = 4;       // read/write/rename failed
inline constexpr int kFieldNotFound = 5;
inline constexpr int kValueDoesNotFit = 6;  // text too long, number out of range
inline constexpr int kKeyViolation = 7;
inline constexpr int kUnsupported = 8;
inline constexpr int kRecordChanged = 9;   // another program changed or moved the record
inline constexpr int kReadOnly = 10;       // the folder or table must not be written
inline constexpr int kCancelled = 11;      // the caller's busy check asked to stop
inline constexpr int kTableInUse = 10243;  // cannot open exclusively
}  // namespace ErrorCode

// The one exception type of the engine: a message a user can act on plus numeric codes.
class EngineError : public std::exception {
 public:
  explicit EngineError(QString message, std::vector<int> codes = {ErrorCode::kGeneral});

  const QString& message() const noexcept { return message_; }
  const std::vector<int>& codes() const noexcept { return codes_; }
  bool hasCode(int code) const noexcept;
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  QString message_;
  std::vector<int> codes_;
  std::string utf8_;
};

}  // namespace tovantra::engine
