// Reading the members of a service's JSON answer without trusting its
// shape: a member of another kind than expected counts as absent.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

namespace vg {

// The member `name` of `object` when it is of the wanted kind, else null.
inline const nlohmann::json* member(const nlohmann::json& object, const char* name,
                                    nlohmann::json::value_t kind) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  if (found == object.end() || found->type() != kind) return nullptr;
  return &*found;
}

inline const nlohmann::json* objectMember(const nlohmann::json& object, const char* name) {
  return member(object, name, nlohmann::json::value_t::object);
}

inline const nlohmann::json* arrayMember(const nlohmann::json& object, const char* name) {
  return member(object, name, nlohmann::json::value_t::array);
}

// A text member, or empty text when it is absent or not a text.
inline std::string textMember(const nlohmann::json& object, const char* name) {
  const nlohmann::json* value = member(object, name, nlohmann::json::value_t::string);
  return value ? value->get_ref<const std::string&>() : std::string();
}

// A whole number member from 0 to INT_MAX, or 0 when it is absent, of
// another kind or out of that range.
inline int numberMember(const nlohmann::json& object, const char* name) {
  if (!object.is_object()) return 0;
  const auto found = object.find(name);
  if (found == object.end() || !found->is_number_integer()) return 0;
  if (found->is_number_unsigned()) {
    const auto value = found->get<std::uint64_t>();
    return value <= std::numeric_limits<int>::max() ? static_cast<int>(value) : 0;
  }
  const auto value = found->get<std::int64_t>();
  return value >= 0 && value <= std::numeric_limits<int>::max() ? static_cast<int>(value) : 0;
}

}  // namespace vg
