#pragma once

// Hostile PDF files for the tests of the PDF view: a page whose forms fan out into endless work and a page
// with a picture far larger than its bytes, each followed by a plain page, and a document slow to open.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RectTransform.h"

namespace qzr::pid::testsupport {

// The canvas of a PDF viewer as its tab makes it: `width` × `height` units drawn by `camera`, and the
// column's container at its top centre.
struct PageColumn {
    engine::Canvas* Canvas = nullptr;
    engine::RectTransform* Container = nullptr;
};
inline PageColumn MakePageColumn(engine::Camera& camera, float width, float height) {
    engine::SceneObject* root = engine::SceneObject::Create("Canvas");
    PageColumn column;
    column.Canvas = root->AddComponent<engine::Canvas>();
    column.Canvas->setWorldCamera(&camera);
    column.Canvas->setSize({width, height});
    engine::RectTransform* view = engine::Canvas::CreateObject("View", *root);
    view->setAnchorMin({0, 0});
    view->setAnchorMax({1, 1});
    view->setSizeDelta({0, 0});
    view->setAnchoredPosition({0, 0});
    column.Container = engine::Canvas::CreateObject("Pages", view->sceneObject());
    column.Container->setAnchorMin({0.5F, 1});
    column.Container->setAnchorMax({0.5F, 1});
    column.Container->setPivot({0.5F, 1});
    column.Container->setAnchoredPosition({0, 0});
    return column;
}

// A PDF file from its objects' bodies (object i + 1 is objects[i]), with its cross-reference table. The
// trailer claims `claimedObjects` objects when that is more than there are.
inline std::vector<std::uint8_t> PdfOf(const std::vector<std::string>& objects,
                                       std::size_t claimedObjects = 0) {
    std::string pdf = "%PDF-1.5\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        const std::string number = std::to_string(offset);
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(std::max(objects.size() + 1, claimedObjects)) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return {pdf.begin(), pdf.end()};
}

// A document slow to open: its page tree shares one node `fan` times at each of two levels, so that it
// holds fan² pages of 200 x 100 points, which the reader visits one by one.
inline std::vector<std::uint8_t> SlowToOpen(int fan) {
    const auto kids = [fan](int object) {
        std::string list;
        for (int i = 0; i < fan; ++i) {
            list += std::to_string(object) + " 0 R ";
        }
        return list;
    };
    return PdfOf(
        {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [" + kids(3) + "] /Count " + std::to_string(fan * fan) + " >>",
            "<< /Type /Pages /Kids [" + kids(4) + "] /Count " + std::to_string(fan) + " >>",
            "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 200 100] >>",
            // A byte for each page, so that the viewer believes the count the drawing program gives.
            "(" + std::string(static_cast<std::size_t>(fan) * fan, 'x') + ")",
        },
        // A reader believes no more pages than objects.
        static_cast<std::size_t>(fan) * fan + 10);
}

inline std::string Stream(const std::string& dictionary, const std::string& data) {
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

// Two pages of 200 x 100 points: the first draws `hostile` (object 5, named /X), the second is plain.
inline std::vector<std::uint8_t> HostileThenPlain(std::vector<std::string> hostile) {
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 6 0 R"
        " /Resources << /XObject << /X 5 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 7 0 R >>",
    };
    objects.push_back(hostile.front());
    objects.push_back(Stream("", "q 200 0 0 100 0 0 cm /X Do Q"));
    objects.push_back(Stream("", "0 0 0 rg 20 50 40 40 re f"));
    objects.insert(objects.end(), hostile.begin() + 1, hostile.end());
    return PdfOf(objects);
}

// Forms that each draw the one below ten times, nine deep: 10^9 strokes from a few kilobytes.
inline std::vector<std::string> FormFanOut() {
    std::vector<std::string> forms;
    constexpr int Depth = 9;
    for (int level = Depth; level >= 0; --level) {
        // The top form is object 5, the others follow the two content streams from object 8 on.
        const std::string below = std::to_string(8 + Depth - level);
        std::string content;
        if (level == 0) {
            content = "0 0 m 1 1 l S";
        } else {
            for (int i = 0; i < 10; ++i) {
                content += "/F Do ";
            }
        }
        const std::string resources =
            level == 0 ? "" : " /Resources << /XObject << /F " + below + " 0 R >> >>";
        forms.push_back(Stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1]" + resources, content));
    }
    return forms;
}

// Bits written from the lowest up, as deflate packs them.
class BitWriter {
public:
    void Put(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            Bit((value >> i) & 1U);
        }
    }
    // A Huffman code goes highest bit first.
    void Code(std::uint32_t code, int count) {
        for (int i = count - 1; i >= 0; --i) {
            Bit((code >> i) & 1U);
        }
    }
    std::string Take() { return std::move(_bytes); }

private:
    void Bit(std::uint32_t bit) {
        if (_used == 0) {
            _bytes.push_back(0);
        }
        _bytes.back() = static_cast<char>(static_cast<std::uint8_t>(_bytes.back()) | (bit << _used));
        _used = (_used + 1) % 8;
    }
    std::string _bytes;
    int _used = 0;
};

// `size` zero bytes as a zlib stream: one zero, then copies of 258 bytes from one back (fixed codes).
inline std::string DeflatedZeros(std::uint64_t size) {
    BitWriter bits;
    bits.Put(0x78, 8);
    bits.Put(0x01, 8);
    bits.Put(1, 1);      // the last block
    bits.Put(1, 2);      // fixed codes
    bits.Code(0x30, 8);  // the literal 0
    std::uint64_t left = size - 1;
    for (; left >= 258; left -= 258) {
        bits.Code(0xC5, 8);  // length 258
        bits.Code(0, 5);     // distance 1
    }
    for (; left > 0; --left) {
        bits.Code(0x30, 8);
    }
    bits.Code(0, 7);  // end of block
    std::string out = bits.Take();
    const std::uint32_t adler = (static_cast<std::uint32_t>(size % 65521) << 16) | 1U;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((adler >> shift) & 0xFF));
    }
    return out;
}

// A picture of 20 000 x 20 000 grey pixels (1.6 GB as the page draws them) in about 3 MB.
inline std::vector<std::string> HugeImage() {
    constexpr std::uint64_t Side = 20000;
    return {
        Stream("/Type /XObject /Subtype /Image /Width 20000 /Height 20000 /ColorSpace /DeviceGray"
               " /BitsPerComponent 8 /Filter /FlateDecode",
               DeflatedZeros(Side * Side))};
}

}  // namespace qzr::pid::testsupport
