#pragma once
// A series' envelope worked out the first time it is needed: the IR drop is
// rarely shown, and building it with the others would cost every opening of a
// recording as much time and memory as one more series read from the file.

#include "base/MinMaxEnvelope.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

namespace kelsit::viewer {

class DeferredEnvelope {
  public:
    explicit DeferredEnvelope(std::function<MinMaxEnvelope()> make) : m_make(std::move(make)) {}

    // Built on the first call, from any thread; the same envelope after.
    const MinMaxEnvelope& Get() const {
        std::call_once(m_once, [this] {
            m_envelope = m_make();
            m_make = nullptr; // lets go of what it was built from
            m_built = true;
        });
        return m_envelope;
    }
    bool Built() const { return m_built; }

  private:
    mutable std::once_flag m_once;
    mutable std::function<MinMaxEnvelope()> m_make;
    mutable MinMaxEnvelope m_envelope;
    mutable std::atomic<bool> m_built = false;
};

} // namespace kelsit::viewer
