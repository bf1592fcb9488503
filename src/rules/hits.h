// Blasts and arrows against attackers and the bonus walker, and the score.
#pragma once

void resolve_hits();
