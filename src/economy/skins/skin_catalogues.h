#pragma once

namespace economy {

// Links the profile's current branch-skin and theme getters to the running
// engine's catalogues, so a stored id that has no row reads (and is put
// back) as 0. Once per process, at start-up, before the first scene.
void LinkSkinCataloguesToProfile();

}  // namespace economy
