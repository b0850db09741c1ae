// Reading the members of a service's JSON answer without trusting its
// shape: a member of another kind than expected counts as absent.
#pragma once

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

}  // namespace vg
