#pragma once
// The seasons of the catalogue are kept by the server, never by hand: the
// limits' heating seasons (July 1 to June 30, fuel) and the norms' seasons
// (calendar years, transport). Each open of a catalogue makes the season
// holding today and the next one where they are missing, and a season is made
// wherever a date needs one (the demo's first days). A season made to reach
// a date also fills every gap between it and the latest season before it, so
// the seasons run on without a hole.

#include <QDate>

namespace vesk::server {

class Database;

// The code of the heating season holding `day`, made where missing. Inside the caller's write transaction.
int fuelSeasonHolding(Database& db, QDate day); // fuel/FuelSeasons.cpp
// The code of the norm season holding `day` (its year), made where missing. Inside a write transaction.
int normSeasonHolding(Database& db, QDate day); // transport/NormSeasons.cpp

// Makes, in a transaction of its own and only where they are missing, the
// seasons of both kinds holding `today` and those a year on.
void keepSeasonsAhead(Database& db, QDate today);

} // namespace vesk::server
