// PowerUps: the power-up types as a level's "PowerUpType0" to "PowerUpType2" number them (the
// autopowerup weights come in this order), the slots a level holds, the pick-ups a slot's power-up
// is found in, and each type's word in its pictures' names.
#pragma once

enum PowerUpType {
    POWERUP_RAIN = 0,
    POWERUP_SPEED = 1,
    POWERUP_PESTICIDE = 2,
    POWERUP_MONEY = 3,
    POWERUP_TIME = 4,
    POWERUP_SEEDS = 5,
    POWERUP_EMPTY = 6,  // a slot that holds none
};
constexpr int POWERUP_TYPES = 6;  // the types a slot can hold
constexpr int POWERUP_SLOTS = 3;
constexpr int POWERUP_PICKUPS = 4;  // found before the slot's power-up can be used
// "gui/main/hidden_" + word + picture.
inline constexpr const char* POWERUP_WORDS[POWERUP_TYPES] = {"rain_",  "speed_", "pesticide_",
                                                             "money_", "time_",  "seeds_"};
