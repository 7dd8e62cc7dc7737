#pragma once
// WGS 84 longitude and latitude to a UTM zone's metres, with PROJ.

#include "geo/LatLon.h"
#include "geo/SegmentIndex.h"

#include <memory>
#include <optional>
#include <string>

struct pj_ctx;
struct PJconsts;

namespace kelsit::geo {

// The EPSG code of the UTM zone a position lies in: 32601-32660 north of the
// equator (and on it), 32701-32760 south. The Norway and Svalbard exceptions
// are not made: a route is measured in one zone, whichever it is.
int UtmEpsgAt(LatLon position);

// A PROJ context and the transform to one zone made in it. Neither may be used
// by two threads at once: one thread owns a projection at a time.
class UtmProjection {
  public:
    // Nullopt, with PROJ's reason in error, when the transform cannot be made.
    static std::optional<UtmProjection> Create(int utmEpsg, std::string& error);

    // Easting and northing in metres; nullopt when PROJ cannot project the position.
    std::optional<PlanarPoint> Forward(LatLon position) const;

  private:
    struct ContextDelete {
        void operator()(pj_ctx* context) const;
    };
    struct TransformDelete {
        void operator()(PJconsts* transform) const;
    };
    // Declared first, so destroyed after the transform made in it.
    std::unique_ptr<pj_ctx, ContextDelete> m_context;
    std::unique_ptr<PJconsts, TransformDelete> m_transform;
};

// The position in the zone by this thread's own projection to it, made on the
// thread's first use of the zone and kept until the thread ends; nullopt when
// it cannot be made or cannot project the position.
std::optional<PlanarPoint> ProjectOnThisThread(int utmEpsg, LatLon position);

} // namespace kelsit::geo
