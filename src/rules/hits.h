// Blasts and arrows against attackers and the bonus walker, and the score.
#pragma once

#include "rules/hit_reach.h"

// Every active blast, then every flying arrow, against the attackers and the walker.
void resolve_hits();
