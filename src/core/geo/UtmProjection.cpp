/*
 * Picks the UTM zone for a position and projects positions into a zone's metres with PROJ. A
 * projection owns its context and transform together, and each thread keeps its own list of them,
 * so lookups need no lock. Failures come back as nullopt.
 */
#include "geo/UtmProjection.h"

#include <proj.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kelsit::geo {

int UtmEpsgAt(LatLon position) {
    const double longitude = std::remainder(position.longitude, 360.0); // [-180, 180]
    // Longitude 10.75 gives 190.75 / 6 = 31.79, so zone 32; at latitude 59.9 the code is then
    // 32632.
    int zone = static_cast<int>(std::floor((longitude + 180.0) / 6.0)) + 1;
    // Longitude 180 itself would give zone 61.
    zone = std::clamp(zone, 1, 60);
    return (position.latitude >= 0 ? 32600 : 32700) + zone;
}

void UtmProjection::ContextDelete::operator()(pj_ctx* context) const {
    proj_context_destroy(context);
}

void UtmProjection::TransformDelete::operator()(PJconsts* transform) const {
    proj_destroy(transform);
}

std::optional<UtmProjection> UtmProjection::Create(int utmEpsg, std::string& error) {
    UtmProjection projection;
    projection.m_context.reset(proj_context_create());
    if (!projection.m_context) {
        error = "cannot start PROJ";
        return std::nullopt;
    }
    pj_ctx* context = projection.m_context.get();
    // Its reasons are reported through error, not printed.
    proj_log_level(context, PJ_LOG_NONE);
    const std::string target = "EPSG:" + std::to_string(utmEpsg);
    // Normalizing returns a new object, so this one is freed on return, before the context it was
    // made in.
    std::unique_ptr<PJconsts, TransformDelete> exact(
        proj_create_crs_to_crs(context, "EPSG:4326", target.c_str(), nullptr));
    if (exact)
        // Longitude before latitude, whatever EPSG's order of the axes.
        projection.m_transform.reset(proj_normalize_for_visualization(context, exact.get()));
    if (!projection.m_transform) {
        error = "cannot set up the projection to " + target + ": " +
                proj_context_errno_string(context, proj_context_errno(context));
        return std::nullopt;
    }
    return projection;
}

std::optional<PlanarPoint> UtmProjection::Forward(LatLon position) const {
    const PJ_COORD out =
        proj_trans(m_transform.get(), PJ_FWD, proj_coord(position.longitude, position.latitude, 0, 0));
    // PROJ marks a failed transformation with infinite coordinates.
    if (!std::isfinite(out.xy.x) || !std::isfinite(out.xy.y))
        return std::nullopt;
    return PlanarPoint{out.xy.x, out.xy.y};
}

std::optional<PlanarPoint> ProjectOnThisThread(int utmEpsg, LatLon position) {
    // A thread rarely sees more than one zone; a short list is enough.
    thread_local std::vector<std::pair<int, UtmProjection>> projections;
    for (const auto& [epsg, projection] : projections)
        if (epsg == utmEpsg)
            return projection.Forward(position);
    std::string error;
    auto made = UtmProjection::Create(utmEpsg, error);
    if (!made)
        return std::nullopt;
    // Moving a projection hands over its pointers while the PROJ objects stay where they are, so
    // the list may grow. A failed creation is not stored and is tried again on the next call.
    projections.emplace_back(utmEpsg, std::move(*made));
    return projections.back().second.Forward(position);
}

} // namespace kelsit::geo
