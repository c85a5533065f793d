#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rechenfest {

// The settings file read and written the way the classic Windows private-profile functions do,
// except that a write touches only the bytes of the entry it changes: learners and teachers edit
// this file by hand, and their comments, foreign keys and line ends must survive us. A UTF-8
// byte-order mark that an editor put first is read past and left in place.
class IniDocument {
  public:
    explicit IniDocument(std::string bytes = {});

    const std::string& bytes() const { return bytes_; }

    std::optional<std::string> readString(std::string_view section, std::string_view key) const;
    std::int32_t readInteger(std::string_view section, std::string_view key,
                             std::int32_t fallback) const;
    bool readBool(std::string_view section, std::string_view key, bool fallback) const;

    // CR and LF are dropped from the value because they would split the entry into two lines; a
    // section or key name that could not be read back from the file leaves the document as it is.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, std::int32_t value);
    void writeBool(std::string_view section, std::string_view key, bool value);

  private:
    std::string bytes_;
};

} // namespace rechenfest
