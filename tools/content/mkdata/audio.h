// The game's sounds and music, synthesised and composed by code.
#pragma once

#include "resource_kinds.h"

Sound make_arrow_sound();    // a bow's twang
Sound make_bomb_sound();     // a bomb's launch
Sound make_blast_sound();    // a bomb bursting
Sound make_death_sound();    // an attacker's death cry, played at 75 % to 125 % pitch
Sound make_walker_sound();   // the bonus walker is hit: cheerful
Music make_music();          // the looping siege tune
