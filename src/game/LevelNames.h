// LevelNames: the levels that the game's rules name: where a new player starts, the first and the
// tenth level of each world on the map, the end of the game, and the levels whose nights, showers
// and pests are their own.
#pragma once

constexpr const char* FIRST_LEVEL = "level_1_01";
constexpr const char* FIRST_CHALLENGE = "challenge_01";
constexpr const char* LAST_LEVEL = "level_4_11";  // the game's end: no cut-scene skip, then the credits
// The first levels of worlds 2 to 4: a world's lock on the map opens once its first level is unlocked.
constexpr const char* WORLD_FIRST_LEVELS[3] = {"level_2_01", "level_3_01", "level_4_01"};
// The tenth levels of worlds 4 to 1: the map path shows the highest world completed.
constexpr const char* WORLD_TENTH_LEVELS[4] = {"level_4_10", "level_3_10", "level_2_10", "level_1_10"};
// The closing levels, whose result waits for the end of their script.
constexpr const char* CLOSING_LEVELS[2] = {LAST_LEVEL, "level_4_10"};
// The levels played at night: their end reads "end of the night".
constexpr const char* NIGHT_LEVELS[4] = {"level_1_09", "level_2_04", "level_3_07", "level_4_07"};
// The levels whose shower never ends once it started.
constexpr const char* ENDLESS_SHOWER_LEVELS[2] = {"level_3_04", "level_4_05"};
// The siege level: more pests at once, a pest killed pays money, a hive makes one bee.
constexpr const char* SIEGE_LEVEL = "level_4_09";
