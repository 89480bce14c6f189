#pragma once

// The read and write routines of the field kinds of DocumentFields.h. Include it in sources after
// WireFormat.h, before the serializer's routines are instantiated.

#include <memory>
#include <string>

#include "model/schema/DocumentFields.h"
#include "model/schema/WireFormat.h"

namespace qzr::model::wire {

template <class M, class T, class V, bool SkipNull>
void WriteField(Writer& w, const SharedRepeatedField<M, T, V, SkipNull>& f, const T& obj) {
    for (const auto& element : obj.*f.Member) {
        if (!element) {
            if constexpr (SkipNull) {
                continue;
            } else {
                FailNullElement(f.Number);
            }
        }
        Codec<Message<M>>::Write(w, f.Number, *element);
    }
}

template <class M, class T, class V, bool SkipNull>
void ReadField(Reader& r, const SharedRepeatedField<M, T, V, SkipNull>& f, T& obj) {
    auto element = std::make_shared<M>();
    Codec<Message<M>>::Read(r, *element);
    (obj.*f.Member).push_back(std::move(element));
}

}  // namespace qzr::model::wire
