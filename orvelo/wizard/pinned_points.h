// The places of the old nodes that carry point data (point_data.h), handed
// to the net generators as fixed points beside the single points of the
// outline file, for both net types and whichever outline the run takes.
#pragma once

#include <cstdint>
#include <vector>

#include "orvelo/project/point_data.h"

namespace orvelo {

// Appends the places to the meshers' single points (MeshPoints after those
// of the outline file, in the order given), each place once: a place within
// the coincidence tolerance (in both coordinates) of a single point or of
// a place taken before is the same place. A place outside the meshers'
// outline or inside one of its openings (the even-odd rule over every loop,
// as the generators have it) is left out: no node of the new net can stand
// there, and the transfer tells its datum as moved. A place on or beside
// the border (within the tolerance, or within an arc's stepping of it) is
// handed on: the generators put it on the border. The outline file is not
// changed. Needs the meshers' outline and openings set; sets the unit
// factor from the slab description (DrawingScale kept). Returns how many
// places were left out for lying outside the slab.
std::int32_t AddPinnedPoints(const std::vector<PointDataPlace>& places);

}  // namespace orvelo
