// The smallest angle the slab's own geometry gives a net: no net can have a
// smaller angle where pieces of the outline, the openings and the lines meet;
// and the closing message's note of the smallest angle a new net reached.
#pragma once

#include <string>
#include <vector>

#include "orvelo/project/point_data.h"

namespace orvelo {

struct Declar;

// The smallest angle, degrees, between two pieces of the input (outline and
// opening pieces, straight or arcs, and lines) where they meet: at a joint
// of their ends, where the end of one lies on the other, and where two
// cross. An arc counts with its tangent at that point; where a piece goes on
// past the point, both of its directions count (a crossing at 25 degrees
// gives 25, not 155). 180 when no pieces meet.
double SmallestInputAngle(const Declar& d);

// The smallest angle, degrees, of the triangles of the net in d (180 when it
// has none; quadrilaterals are not counted).
double SmallestNetAngle(const Declar& d);

// The closing message's note of the smallest angle the net in d reached,
// "" when it reached what its type keeps:
// - a triangulated net (MeshType 5): theta (MinAngle); text 190303;
// - a grid-based net (types 0 to 4): each triangle half of 30 degrees, or of
//   the smallest angle of the triangles of the project grid's cell (GridX,
//   GridY) under its centre where that is smaller: the generator meshes the
//   border to 30 degrees and keeps the pattern's cells as they are, and the
//   adaptive refinement after it keeps at least half of the smallest angle
//   it starts from; the note names the triangle furthest under its bound,
//   text 190304.
// Either is lowered to what the input forces (SmallestInputAngle, halved for
// a grid-based net), and missed by less than 0.05 degrees unnoticed. Other
// types get no note. Where the triangle of the smallest angle lies at a
// place of point data the net was handed as a fixed point (pinned: within
// the triangle's longest side L of a corner) that stands closer than
// L tan(what the type keeps) to the slab outline, an opening, a line,
// another such place or a single point, the note names that place, the
// distance and what it stands close to instead (texts 190424, 190425):
// the net must keep a node at both, so its elements between them cannot be
// wider.
// refinedTo: the angle a triangulated net was refined to (RefinedMinAngle of
// the generation; 0 when not known). Below theta, the generation gave the
// best net of a lower angle instead of the one refined to theta: a net that
// stays below theta is then told with both angles and the one it was
// refined to (text 190520), whatever the input forces.
std::string SmallestAngleNote(const Declar& d, const std::vector<PointDataPlace>& pinned = {}, float refinedTo = 0.0f);

}  // namespace orvelo
