// One logic tick of the game, step by step.
#pragma once

// One whole tick: the devices sampled into world.input (input_source); the rules'
// input step (read_input); what that step asked of the outside world carried
// out (the screenshot written, F12's release awaited); the world's step
// (update_world). The quit it may ask for is the loop's to carry out.
void run_tick();
