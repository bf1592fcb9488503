// Finding the attacker a blast or an arrow hits, fast: the machinery behind the
// rule in hits.cpp. See hit_scan.cpp for what it must equal.
#pragma once

// The candidates are the attackers that can be hit this tick, gathered once in
// slot order before the first blast. A candidate is named by its place in the
// gathering, not by its pool slot.
void gather_candidates();

// The first candidate whose foot point lies within KNOCK_RADIUS of (x, y), or -1.
int first_candidate_in_reach(double x, double y);

// The first candidate whose arrow box holds the point (x, y), or -1.
int first_candidate_boxing(double x, double y);

// The attacker's pool slot.
int candidate_slot(int candidate);

// A killed candidate: no blast or arrow later in the tick finds it.
void strike_out(int candidate);
