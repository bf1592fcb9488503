// The sky over the castle: one cloud drifting east, starting over at a new
// height, drawn at random, each time it has crossed the field.
#pragma once

void move_cloud();
