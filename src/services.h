// Where the image services are and what asks them: the run's web client
// and their addresses, handed to every source.
#pragma once

#include <string>

#include "fetch.h"

namespace vg {

// Where the services are. The defaults are the real services; tests point
// these at their own servers.
struct ServiceAddresses {
  std::string Wikipedia = "https://en.wikipedia.org";
  std::string Commons = "https://commons.wikimedia.org";
  std::string Openverse = "https://api.openverse.org";
  std::string PokeAPI = "https://pokeapi.co";
  std::string Wikidata = "https://www.wikidata.org";
  // The Wikipedias of other languages than English: "{lang}" stands for
  // the language's code (see wikipediaOf).
  std::string Wikipedias = "https://{lang}.wikipedia.org";
};

// What every source asks through: the client and the addresses.
struct Services {
  WebClient& Client;
  ServiceAddresses Addresses;
};

}  // namespace vg
