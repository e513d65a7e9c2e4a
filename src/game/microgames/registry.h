#pragma once
// Registers the care microgames under their module paths ("com.vantorel.zariri.microgames.mgConsume"
// ...), where the care scene's dispatch finds them; a path already taken is left as it is.

namespace microgames {
void registerAll();
}
