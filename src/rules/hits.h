// Blasts and arrows against attackers and the bonus walker, and the score.
#pragma once

// A blast kills the attacker whose foot point it bursts within KILL_RADIUS of, and
// flings one within KNOCK_RADIUS into the air. An arrow kills the attacker whose
// box (BOX_HALF_WIDTH to either side of its foot point, BOX_HEIGHT up from it,
// raised with it while it flies) holds the arrow's point; the edges count.
constexpr double KILL_RADIUS = 32.0;
constexpr double KNOCK_RADIUS = 42.0;
constexpr double BOX_HALF_WIDTH = 4.0;
constexpr double BOX_HEIGHT = 20.0;

// Every active blast, then every flying arrow, against the attackers and the walker.
void resolve_hits();
