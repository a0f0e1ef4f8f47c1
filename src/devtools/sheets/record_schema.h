#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace devtools {

// Text of a spreadsheet cell as a typed value, read the same way whatever the
// process locale is (digits, '.', an optional sign; blanks around allowed).
std::optional<int> ParseInvariantInt(std::string_view text);
std::optional<float> ParseInvariantFloat(std::string_view text);
// "true" or "false" in any case.
std::optional<bool> ParseInvariantBool(std::string_view text);

// The fields of a record that a spreadsheet row may fill, by name and type.
// Only what a schema lists can ever be written: a column of any other name
// is never matched against the record, so the sheet cannot pick what it
// changes.
template <typename T>
class RecordSchema {
 public:
  using Member = std::variant<int T::*, float T::*, bool T::*, std::string T::*>;
  struct Field {
    std::string_view name;
    Member member;
  };

  RecordSchema(std::string_view typeName, std::initializer_list<Field> fields) : typeName_(typeName), fields_(fields) {}

  std::string_view typeName() const { return typeName_; }
  const std::vector<Field>& fields() const { return fields_; }
  const Field* Find(std::string_view name) const {
    for (const Field& field : fields_) {
      if (field.name == name) return &field;
    }
    return nullptr;
  }

 private:
  std::string_view typeName_;
  std::vector<Field> fields_;
};

// Each record type the filler takes provides its schema by specialising this.
template <typename T>
const RecordSchema<T>& SchemaOf();

namespace schema_detail {

// Converts `text` into the member's type and stores it; false (the member
// untouched) when the text is not a value of that type.
template <typename T>
bool Store(T& record, const typename RecordSchema<T>::Member& member, std::string_view text) {
  return std::visit(
      [&](auto pointer) {
        using Value = std::remove_cvref_t<decltype(record.*pointer)>;
        if constexpr (std::is_same_v<Value, std::string>) {
          record.*pointer = std::string(text);
          return true;
        } else {
          std::optional<Value> parsed;
          if constexpr (std::is_same_v<Value, int>) parsed = ParseInvariantInt(text);
          if constexpr (std::is_same_v<Value, float>) parsed = ParseInvariantFloat(text);
          if constexpr (std::is_same_v<Value, bool>) parsed = ParseInvariantBool(text);
          if (!parsed) return false;
          record.*pointer = *parsed;
          return true;
        }
      },
      member);
}

std::string FloatText(float value);

template <typename T>
std::string Text(const T& record, const typename RecordSchema<T>::Member& member) {
  return std::visit(
      [&](auto pointer) -> std::string {
        using Value = std::remove_cvref_t<decltype(record.*pointer)>;
        if constexpr (std::is_same_v<Value, std::string>) {
          return record.*pointer;
        } else if constexpr (std::is_same_v<Value, bool>) {
          return record.*pointer ? "True" : "False";
        } else if constexpr (std::is_same_v<Value, float>) {
          return FloatText(record.*pointer);
        } else {
          return std::to_string(record.*pointer);
        }
      },
      member);
}

}  // namespace schema_detail

}  // namespace devtools
