#pragma once

#include <cstdint>

// A field kind beside those of FieldTable.h: a list of messages held by shared pointers, so that the
// elements keep their identity once read (drawings are told apart by instance as well as by value).
namespace qzr::model::wire {

// One sub-message per element, each read into a new object. With SkipNull a null element is left out
// when writing; without it a null element fails the write.
template <class M, class T, class V, bool SkipNull>
struct SharedRepeatedField {
    std::uint32_t Number;
    V T::*Member;
};

template <class M, bool SkipNull = false, class T, class V>
constexpr SharedRepeatedField<M, T, V, SkipNull> RepeatedShared(std::uint32_t number, V T::*member) {
    return {number, member};
}

}  // namespace qzr::model::wire
