#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace qzr::shared {

// A range of items cut into a few neighbouring slices, worked on at once: slice 0 on the calling
// thread, the others each on a thread of its own. Below `minimumPerSlice` items per slice there are
// fewer slices, down to one, which runs on the calling thread alone; there are at most `most` slices, and
// at most half as many as the machine has hardware threads.
class Slices {
public:
    Slices(std::size_t count, std::size_t minimumPerSlice, std::size_t most = 4) : _count(count) {
        most = std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1,
                                       std::max<std::size_t>(most, 1));
        _slices = std::clamp<std::size_t>(count / std::max<std::size_t>(minimumPerSlice, 1), 1, most);
        _step = (count + _slices - 1) / std::max<std::size_t>(_slices, 1);
    }

    std::size_t Count() const { return _slices; }
    std::size_t From(std::size_t slice) const { return std::min(slice * _step, _count); }
    std::size_t To(std::size_t slice) const { return std::min(From(slice) + _step, _count); }

    // Calls body(slice, from, to) for every slice and returns once all have ended; the first failure (by
    // slice) is raised again here, after that.
    template <typename Body>
    void Run(const Body& body) const {
        std::vector<std::exception_ptr> failures(_slices);
        {
            // Joined however this ends.
            std::vector<std::jthread> helpers;
            helpers.reserve(_slices);
            for (std::size_t slice = 1; slice < _slices; ++slice) {
                helpers.emplace_back([&, slice] {
                    try {
                        body(slice, From(slice), To(slice));
                    } catch (...) {
                        failures[slice] = std::current_exception();
                    }
                });
            }
            try {
                body(std::size_t{0}, From(0), To(0));
            } catch (...) {
                failures[0] = std::current_exception();
            }
        }
        for (const auto& failure : failures) {
            if (failure) {
                std::rethrow_exception(failure);
            }
        }
    }

private:
    std::size_t _count = 0;
    std::size_t _slices = 1;
    std::size_t _step = 0;
};

}  // namespace qzr::shared
