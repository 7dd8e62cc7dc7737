/*
 * Keeps one process-wide set of the stems in use: a claim waits until its stem is absent, adds it
 * under the same lock, and removes it when destroyed.
 */
#include "convert/StemClaim.h"

#include <condition_variable>
#include <mutex>
#include <set>

namespace kelsit {
namespace {

struct Claims {
    std::mutex mutex;
    std::condition_variable released;
    std::set<std::string> stems;
};

Claims& AllClaims() {
    static Claims claims;
    return claims;
}

} // namespace

StemClaim::StemClaim(std::string nameStem) : m_stem(std::move(nameStem)) {
    Claims& claims = AllClaims();
    std::unique_lock lock(claims.mutex);
    claims.released.wait(lock, [&] { return claims.stems.count(m_stem) == 0; });
    claims.stems.insert(m_stem);
}

StemClaim::~StemClaim() {
    Claims& claims = AllClaims();
    {
        std::lock_guard lock(claims.mutex);
        claims.stems.erase(m_stem);
    }
    // Wakes every waiter, because they may wait for different stems.
    claims.released.notify_all();
}

} // namespace kelsit
