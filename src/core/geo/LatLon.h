#pragma once
// A position on the WGS 84 ellipsoid, in degrees.

namespace kelsit::geo {

struct LatLon {
    double latitude = 0;
    double longitude = 0;
};

} // namespace kelsit::geo
