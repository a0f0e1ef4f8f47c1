#pragma once

#include <string>

#include "platform/device/unbiased_clock.h"

namespace pvp {

// The duel lobby's season countdown at `now`, read on the unbiased clock
// like the season's own dates (a device clock set forward or back moves
// neither): "Season End in: {0} Days" while whole days remain of the season,
// "Season End in: hh:mm:ss" on its last day, then "End in: hh:mm:ss" to the
// end of the season's window (its days not shown), and an empty text once
// the window has ended. With one clock for the dates and the now, the time
// left is never negative.
std::string SeasonCountdownText(device::DateTime now, device::DateTime endSeason,
                                               device::DateTime endWindow);

}  // namespace pvp
