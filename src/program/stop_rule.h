// The stop rule: which of the timer's calls are ticks owed to the game. The
// timer's thread calls on_tick for every tick due: a frame that takes long (a
// slow machine, F12's screenshot) leaves those ticks owed and the loop makes
// them up. A stopped process (Ctrl-Z, kill -STOP, a desktop freezing its
// programs) owes none of the ticks that fell due while it stood still, as a
// hidden page in the browser owes none: when the whole process was held up,
// the timer's thread wakes to make up every one of them in one burst, and a
// stop's SIGCONT (signals.h) says it was a stop.
#pragma once

// One call of the timer at `now` (seconds on a steady clock): one tick owed,
// unless it is part of the burst that makes up for a stop. A burst not known
// as a stop yet is held back until the SIGCONT comes.
void count_timer_call(double now);

// From the loop, every frame: a burst held back is dropped once the SIGCONT
// has come, and owed after all when none comes within a quarter of a second
// (the timer's thread itself was held up: the machine's load).
void settle_held_ticks(double now);

// The timer's clock starts at `now`: the stop rule's state afresh.
void start_tick_clock(double now);

// Seconds on the steady clock the rule reads.
double clock_now();
