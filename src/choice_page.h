// The page served for choosing: the round as one row per question (its
// picture, number, clue and answer, then its other pictures side by side,
// each with its letter and size), with a card button, a search box, an
// address box and a place to drop, pick or paste a picture, keys for all of
// it, and a Done button. Its pictures come from the server by question
// number and letter, fetched with the run's secret.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "outcome.h"

namespace vg {

// The row of question `number` (from 1).
std::string choosingRow(std::size_t number, const Entry& question);

// The whole page for the output folder `folderName`, its script and style
// allowed by `nonce`.
std::string choosingPage(std::string_view folderName, const std::vector<Entry>& round,
                         std::string_view nonce);

// The content security policy of the page: its own script and style (by
// `nonce`), pictures and sound from the server (as blobs), requests to the
// server; nothing from elsewhere.
std::string choosingPolicy(std::string_view nonce);

}  // namespace vg
