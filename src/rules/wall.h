// The castle wall the defender walks: where its top is, read from the ground map.
#pragma once

// The row of the wall top in every column, and the wall's two ends: the first run
// of neighbouring columns, from the left, with a wall-top code in the map's top rows.
void scan_wall();
