// How far a blast reaches and how big an arrow's target is: the rule's
// numbers (hits.cpp), which the search for its targets (hit_scan.cpp) reads too.
#pragma once

// A blast kills the attacker whose foot point it bursts within KILL_RADIUS of, and
// flings one within KNOCK_RADIUS into the air. An arrow kills the attacker whose
// box (BOX_HALF_WIDTH to either side of its foot point, BOX_HEIGHT up from it,
// raised with it while it flies) holds the arrow's point; the edges count.
constexpr double KILL_RADIUS = 32.0;
constexpr double KNOCK_RADIUS = 42.0;
constexpr double BOX_HALF_WIDTH = 4.0;
constexpr double BOX_HEIGHT = 20.0;
