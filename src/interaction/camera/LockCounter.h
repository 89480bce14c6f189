#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace qzr::interaction {

// A counting lock: each Halt is one hold, and the lock is held while any hold is out. A hold is given back
// once, through its handle, at the latest when the handle is destroyed.
class LockCounter {
public:
    class HaltHandle {
    public:
        explicit HaltHandle(std::shared_ptr<LockCounter> counter);
        ~HaltHandle();
        HaltHandle(const HaltHandle&) = delete;
        HaltHandle& operator=(const HaltHandle&) = delete;

        // Gives the hold back; later calls do nothing.
        void Release();
        bool NeedsRelease() const { return _needsRelease.load(); }

    private:
        std::weak_ptr<LockCounter> _freezeController;
        std::atomic<bool> _needsRelease{true};
    };

    LockCounter() = default;

    bool IsLocked() const { return _haltCounter.load() > 0; }
    std::int32_t Count() const { return _haltCounter.load(); }

    // Takes a hold. The counter must be owned by a shared_ptr (Create).
    static std::unique_ptr<HaltHandle> Halt(const std::shared_ptr<LockCounter>& counter);
    static std::shared_ptr<LockCounter> Create() { return std::make_shared<LockCounter>(); }

private:
    friend class HaltHandle;
    void Release();

    std::atomic<std::int32_t> _haltCounter{0};
};

}  // namespace qzr::interaction
