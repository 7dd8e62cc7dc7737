#pragma once
// Where a position lies against a route.

namespace kelsit::geo {

// Metres along the route from its first vertex to the route's nearest point to
// the position, and metres from that point to the position.
struct RoutePlace {
    double measure = 0;
    double offset = 0;
};

} // namespace kelsit::geo
