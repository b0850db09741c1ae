// The reference tables of the photo search: known English Wikipedia page
// titles for capital cities and countries (famous landmarks of each place,
// then the place's own page, tried before any title made from the answer)
// and for fish words (the species meant).
#pragma once

#include <map>
#include <span>
#include <string_view>
#include <vector>

namespace vg {

// Lower-case ASCII keys (names of several words written together) to page
// titles in the order they are tried.
using TitleTable = std::map<std::string_view, std::vector<std::string_view>, std::less<>>;

const TitleTable& capitalLandmarks();
const TitleTable& countryLandmarks();
// Exact titles of capitals whose bare name is ambiguous or spelt two ways.
const TitleTable& extraCityTitles();

// Fish words (lower case) to the page titles of the species meant.
const TitleTable& freshwaterFish();
const TitleTable& seaFish();

// The titles stored under `key`, or none when the key is absent.
std::span<const std::string_view> lookup(const TitleTable& table, std::string_view key);

}  // namespace vg
