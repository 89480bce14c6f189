/*
 * Turns a plant's objects into SVG sheets, hand-written PDFs and the mappings that tie both back
 * to the objects, then writes them into a package. Build walks the objects three times in the same
 * order: to draw and link, to place the boxes of the companion XML, and to list the data sheet.
 * The two SheetWriters share one SampleSheets, into which they put elements, links and finished
 * sheets, so its list of sheet entries has to be filled before they draw. Mappings refer to
 * drawings, documents and links by position, so the order of those lists is part of the data.
 * Write only stores what Build collected, apart from the search indexes, which it makes from the
 * page texts.
 */
#include "testing/sample/SampleSheets.h"

#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "model/schema/DocumentMessages.h"
#include "testing/model/PackageWriter.h"

namespace qzr::testing {

namespace SM = model::SerializationModel;

namespace {

// Gives coordinates one decimal, so 60 becomes "60.0"; the same format serves the SVG and the
// companion XML.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The same three fields describe sheets, drawings and documents, so the lists in the mappings are
// all filled through this.
std::shared_ptr<SM::DrawingElement> Entry(const std::string& file, const std::string& folder,
                                          const std::string& name) {
    auto entry = std::make_shared<SM::DrawingElement>();
    entry->FileName = file;
    entry->DrawingFolder = folder;
    entry->DisplayName = name;
    return entry;
}

// One sheet: equipment symbols in a row with their tags, and below them one pipe per line number, each
// element carrying the P&ID identifier that the mapping links to plant objects.
class SheetWriter {
public:
    // The index is the sheet's position in PidMapping.Drawings, and out has to outlive the writer,
    // which keeps a reference to it. The seed starts this sheet's run of identifiers and must lie
    // far enough from the other sheet's: with 0x1000 and 0x2000 the first sheet can number 4096
    // elements before it meets the second's first, 0x2001.
    SheetWriter(SampleSheets& out, std::int32_t index, std::uint64_t seed)
        : _out(out), _index(index), _seed(seed) {}

    // Group, outline and tag text carry the same uid, so each of them leads to the one element;
    // the service text has none of its own and relies on the group around it.
    core::Guid Equipment(const std::string& tag, const std::string& service) {
        const core::Guid uid = Next();
        Describe(uid, tag, "Equipment");
        // Symbols are 60 wide and start 110 apart: the first at 60, the second at 170, the fifth
        // at 500, ending at 560 within the sheet's width of 600.
        const double x = 60.0 + 110.0 * _equipment++;
        _body += "<g id=\"" + tag + "\" uid=\"" + uid.ToString() + "\">";
        _body += "<path d=\"M " + Number(x) +
                 " 60 h 60 v 120 h -60 z\" style=\"fill:#e8eef8;stroke:#000000;"
                 "stroke-width:1.5\" uid=\"" +
                 uid.ToString() + "\"/>";
        _body += "<text x=\"" + Number(x + 30) +
                 "\" y=\"200\" text-anchor=\"middle\" style=\"fill:#000000;"
                 "font-family:Arial;font-size:12px\" uid=\"" +
                 uid.ToString() + "\">" + tag + "</text>";
        _body += "<text x=\"" + Number(x + 30) +
                 "\" y=\"214\" text-anchor=\"middle\" style=\"fill:#404040;"
                 "font-family:Arial;font-size:9px\">" +
                 service + "</text></g>";
        return uid;
    }

    // Draws the line once and returns its element; the caller keeps that and links further objects
    // of the same line to it instead of calling again. Describe has to run before _pipes goes up,
    // since the first pipe's pair tag is made from 0 + 1, "CONT-1".
    core::Guid Pipe(const std::string& lineNumber) {
        const core::Guid uid = Next();
        // The n-th pipe of each sheet continues on the other sheet: the pair shares its "Opc_opctag".
        Describe(uid, lineNumber, "Pipe", "CONT-" + std::to_string(_pipes + 1));
        // Pipes lie 24 apart below the equipment, the first at 250 and the third at 298, each
        // stepping down by 10 near its right end.
        const double y = 250.0 + 24.0 * _pipes++;
        _body += "<path IsPipe=\"1\" id=\"" + lineNumber + "\" uid=\"" + uid.ToString() + "\" d=\"M 40 " +
                 Number(y) + " H 500 V " + Number(y + 10) +
                 " H 560\" style=\"fill:none;stroke:#000000;stroke-width:2\"/>";
        _body += "<text x=\"44\" y=\"" + Number(y - 4) +
                 "\" style=\"fill:#000000;font-family:Arial;"
                 "font-size:9px\" uid=\"" +
                 uid.ToString() + "\">" + lineNumber + "</text>";
        return uid;
    }

    // Records both directions. An object can have several elements, such as its symbol and a pipe,
    // and a pipe is linked by many objects, so the sheet index is added only on the element's
    // first link; otherwise it would repeat once per object.
    void Link(const core::Guid& object, const core::Guid& element) {
        _out.PidMapping.ThreeDElementToPidElement[object].push_back(element);
        auto& sheets = _out.PidMapping.PidElementToDrawingIndex[element];
        if (sheets.empty()) {
            sheets.push_back(_index);
        }
    }

    // Call this once, after the last element: the height depends on the number of pipes, and each
    // call adds a sheet to the result. With three pipes the height is 352, while the lowest pipe
    // ends at 308.
    void Finish(const std::string& file, const std::string& title) {
        const double height = 280.0 + 24.0 * _pipes;
        std::string svg =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
            "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
            "width=\"600\" height=\"" +
            Number(height) + "\" viewBox=\"0 0 600 " + Number(height) + "\">";
        svg += "<title>" + title + "</title>";
        svg += "<text x=\"20\" y=\"30\" style=\"fill:#000000;font-family:Arial;font-size:16px\">" + title +
               "</text>";
        svg += _body;
        // Only the first sheet gets the extra shapes, painted after the body and so on top of it.
        if (_index == 0) {
            svg += Detail();
        }
        svg += "</svg>\n";
        _out.Sheets.push_back({file, std::move(svg)});
    }

    // Between the equipment and the pipes: a line interrupted where another crosses it (a white mask under
    // the crossing line leaves a gap of 6 in the interrupted one), and the plant's logo as an embedded
    // picture, blue on the left and amber on the right. Top right, beside the title, a signal line of
    // slanted strokes in two sub paths.
    static std::string Detail() {
        // Later shapes paint over earlier ones, so the white stroke must stand between the
        // interrupted line and the black crossing line. Centred on 360 with width 6 it covers 357
        // to 363, exactly the gap. The matrix stretches the 1 by 1 image to 40 by 20 with its
        // corner at 440, 222. The signal line has a fixed uid and is not passed to Describe, so it
        // does not appear in PidElements.
        return "<path uid=\"5a1e0000-0000-4000-8000-000000000001\" "
               "d=\"M 430 44 L 460 24 L 490 44 M 520 24 L 550 44\" "
               "style=\"fill:none;stroke:#000000;stroke-width:1.5\"/>"
               "<path d=\"M 300 232 H 357 M 363 232 H 420\" "
               "style=\"fill:none;stroke:#000000;stroke-width:2\"/>"
               "<path d=\"M 360 222 V 242\" style=\"fill:none;stroke:#ffffff;stroke-width:6\"/>"
               "<path d=\"M 360 219 V 245\" style=\"fill:none;stroke:#000000;stroke-width:1\"/>"
               "<g transform=\"matrix(40 0 0 20 440 222)\"><image width=\"1\" height=\"1\" "
               "xlink:href=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAAEUlEQVR4nG"
               "NgiDrx/9cJhv8AE2kE46TlhU8AAAAASUVORK5CYII=\"/></g>";
    }

private:
    // Adds the element's searchable attributes in the order of drawing. The drawing's name is
    // looked up by the sheet index, and at() throws if the list of drawings has not been filled
    // yet. Equipment passes no pair tag and so gets no "Opc_opctag".
    void Describe(const core::Guid& uid, const std::string& tag, const std::string& kind,
                  const std::string& pairTag = "") {
        const auto& drawing = *_out.PidMapping.Drawings.at(static_cast<std::size_t>(_index));
        _out.PidElements.push_back(
            {uid, {{"Tag", tag}, {"Type", kind}, {"Drawing_NAME", drawing.DisplayName.value_or("")}}});
        if (!pairTag.empty()) {
            _out.PidElements.back().Attributes.push_back({"Opc_opctag", pairTag});
        }
    }

    // Identifiers depend only on the seed and the order of calls, so the same plant gives the same
    // ones on each run. Counting begins at 1: the sheet with seed 0x1000 starts at 0x1001.
    core::Guid Next() { return core::Guid::FromHalves(_seed + _count++, 0x50494453414d504cULL); }

    SampleSheets& _out;
    std::int32_t _index;
    std::uint64_t _seed;
    std::uint64_t _count = 1;
    int _equipment = 0;
    int _pipes = 0;
    std::string _body;
};

// The notes page and the links of a document's PDF beyond its first page of tags.
struct PdfExtras {
    // A second page with this line of text, when not empty.
    std::string notes;
    // Links on the first page, each over a line of its text near the foot of the page.
    std::vector<std::string> links;
};

// A PDF with a title and a list of tags, written out by hand (objects, cross-reference table).
std::vector<std::uint8_t> Pdf(const std::string& title, const std::vector<std::string>& tags,
                              const PdfExtras& extras = {}) {
    // Each BT starts again at the page's origin, so the Td positions are absolute, measured in
    // points from the bottom left.
    std::string content = "BT /F1 18 Tf 40 550 Td (" + title + ") Tj ET\n";
    for (std::size_t i = 0; i < tags.size(); ++i) {
        // Five tags a row: tag 7 falls in column 2 of row 1, at 360, 480. The casts keep the sum
        // signed, so a very long list gives negative positions instead of wrapped ones.
        content += "BT /F1 10 Tf " + std::to_string(40 + 160 * static_cast<int>(i % 5)) + " " +
                   std::to_string(500 - 20 * static_cast<int>(i / 5)) + " Td (" + tags[i] + ") Tj ET\n";
    }
    std::string annotations;
    for (std::size_t i = 0; i < extras.links.size(); ++i) {
        const int base = 60 + 30 * static_cast<int>(i);
        content +=
            "BT /F1 12 Tf 40 " + std::to_string(base) + " Td (Link " + std::to_string(i + 1) + ") Tj ET\n";
        // Link annotations are objects 8 and up, because 1 to 5 are the fixed objects below and 6
        // and 7 belong to the notes page.
        annotations += std::to_string(8 + i) + " 0 R ";
    }
    // An object's number is its position here plus one, and the references such as "4 0 R" are
    // written out, so inserting or moving an entry means renumbering them. The stream's length
    // counts the newline that ends the content.
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        extras.notes.empty() ? "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
                             : "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >>" +
            (annotations.empty() ? std::string() : " /Annots [" + annotations + "]") + " >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    // Links alone also bring in objects 6 and 7, which keeps the annotations at number 8. Without
    // notes the page is then left out of /Kids and is not shown.
    if (!extras.notes.empty() || !extras.links.empty()) {
        const std::string notes = "BT /F1 14 Tf 40 550 Td (" + extras.notes + ") Tj ET\n";
        objects.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Contents 7 0 R "
            "/Resources << /Font << /F1 5 0 R >> >> >>");
        objects.push_back("<< /Length " + std::to_string(notes.size()) + " >>\nstream\n" + notes +
                          "endstream");
    }
    for (std::size_t i = 0; i < extras.links.size(); ++i) {
        // This must be the baseline used for the link's text above. The first link's area runs
        // from 54 to 76 and the second's from 84 to 106, so they do not overlap.
        const int base = 60 + 30 * static_cast<int>(i);
        objects.push_back("<< /Type /Annot /Subtype /Link /Rect [36 " + std::to_string(base - 6) + " 236 " +
                          std::to_string(base + 16) + "] /Border [0 0 0] /A << /S /URI /URI (" +
                          extras.links[i] + ") >> >>");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < std::size(objects); ++i) {
        // The offset is taken before the object is appended, as the table needs the byte where "N
        // 0 obj" begins; the first is 9, just after the header line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // The count includes object 0, the head of the free list, so five objects give "0 6".
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char line[24];
        // A table entry has to be exactly 20 bytes, which is why a space stands before the
        // newline; with the closing null it needs 21 of the 24.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return {pdf.begin(), pdf.end()};
}

// The text for the search index is the title and the lines, one per row. Notes and links from the
// extras go into the PDF only.
SampleDrawing Page(const std::string& fileName, const std::string& title,
                   const std::vector<std::string>& lines, const PdfExtras& extras = {}) {
    std::string text = title;
    for (const auto& line : lines) {
        text += "\n" + line;
    }
    return {fileName, Pdf(title, lines, extras), text, {}};
}

// File names are held without their extension, so it is added here; the one folder applies to all
// files given.
SM::DocumentSearchIndex Index(const std::vector<SampleDrawing>& files, const std::string& folder) {
    SM::DocumentSearchIndex index;
    for (const auto& file : files) {
        index.Drawings.push_back({file.FileName + ".pdf", file.Text, folder});
    }
    return index;
}

}  // namespace

SampleSheets SampleSheets::Build(const SamplePlant& plant) {
    return Build(PlantObjects(plant));
}

SampleSheets SampleSheets::Build(const SampleObjectSource& objects) {
    const auto attributeOf = [&](std::size_t object, const std::string& key) {
        return objects.ValueOf(object, key);
    };
    SampleSheets out;
    // This comes before any drawing because Describe reads the names from it, and its order has to
    // match the indexes 0 and 1 given to the writers.
    out.PidMapping.Drawings = {Entry("PID-100", "Process unit", "PID-100 Columns and vessels"),
                               Entry("PID-200", "Process unit", "PID-200 Drums")};
    SheetWriter sheets[] = {SheetWriter(out, 0, 0x1000), SheetWriter(out, 1, 0x2000)};
    // Line number -> the sheet its pipe is drawn on and the pipe's element.
    std::map<std::string, std::pair<int, core::Guid>> lines;
    std::vector<std::string> equipmentTags;
    std::vector<std::string> steelTags;
    for (std::size_t object = 0; object < objects.Count(); ++object) {
        const core::Guid uid = objects.Uid(object);
        const std::string type = attributeOf(object, "Type");
        const std::string tag = attributeOf(object, "Tag");
        if (type == "Vessel" || type == "Drum") {
            SheetWriter& sheet = sheets[type == "Vessel" ? 0 : 1];
            // The symbol is drawn first, as Link needs the element it returns.
            sheet.Link(uid, sheet.Equipment(tag, attributeOf(object, "Service")));
            equipmentTags.push_back(tag);
            // 0 and 1 are positions in DrawingMapping.Drawings, which is filled further down:
            // GA-100 first, GA-200 second.
            out.DrawingMapping.Mapping[uid].push_back(0);
        } else if (type == "Column" || type == "Beam") {
            // A hundred tags make 20 rows, the last at 500 - 19 * 20 = 120, still on the page. The
            // limit concerns the text only; columns and beams beyond it are mapped all the same.
            if (steelTags.size() < 100) {
                steelTags.push_back(tag);
            }
            out.DrawingMapping.Mapping[uid].push_back(1);
        }
        const std::string lineNumber = attributeOf(object, "Line number");
        if (!lineNumber.empty()) {
            auto found = lines.find(lineNumber);
            if (found == lines.end()) {
                const int sheet = static_cast<int>(lines.size() % 2);
                found =
                    lines.emplace(lineNumber, std::make_pair(sheet, sheets[sheet].Pipe(lineNumber))).first;
            }
            sheets[found->second.first].Link(uid, found->second.second);
        }
    }
    // Finishing in this order keeps Sheets parallel to PidMapping.Drawings, and the file names
    // repeat those of its entries.
    sheets[0].Finish("PID-100", "PID-100 Columns and vessels");
    sheets[1].Finish("PID-200", "PID-200 Drums");

    out.DrawingMapping.Drawings = {Entry("GA-100", "General arrangement", "GA-100 Equipment"),
                                   Entry("GA-200", "General arrangement", "GA-200 Steel structure")};
    out.Drawings.push_back(Page("GA-100", "GA-100 Equipment", equipmentTags));
    // Its companion: each piece of equipment in a box around its tag on the page. The page writes the
    // tags in rows of five, 160 points apart, from a baseline 500 points up, 20 points a row; the
    // companion measures from the top of the page.
    std::string companion =
        "<?xml version=\"1.0\"?><Drawing><Width>842</Width><Height>595</Height><OffsetX>0</OffsetX>"
        "<OffsetY>0</OffsetY><SizeX>0.1</SizeX><SizeY>0.1</SizeY>";
    int box = 0;
    for (std::size_t object = 0; object < objects.Count(); ++object) {
        const std::string type = attributeOf(object, "Type");
        if (type == "Vessel" || type == "Drum") {
            const std::string uid = objects.Uid(object).ToString();
            // Repeats the arithmetic of Pdf and has to change with it; counting only vessels and
            // drums, in the same order as equipmentTags, keeps box and tag together. Box 6 runs
            // from 196 to 296, and with its baseline at 480 its top is 595 - 480 - 12 = 103 and
            // its bottom 120.
            const double left = 40.0 + 160.0 * (box % 5) - 4.0;
            const double baseline = 500.0 - 20.0 * (box / 5);
            ++box;
            companion += "<Object Id=\"" + uid + "\"><BoundingRectangle Left=\"" + Number(left) +
                         "\" Right=\"" + Number(left + 100.0) + "\" Top=\"" +
                         Number(595.0 - baseline - 12.0) + "\" Bottom=\"" + Number(595.0 - baseline + 5.0) +
                         "\"/><Uid uid=\"" + uid + "\"/></Object>";
        }
    }
    // back() is still GA-100 here; the next drawing may only be added after this.
    out.Drawings.back().Xml = companion + "</Drawing>";
    out.Drawings.push_back(Page("GA-200", "GA-200 Steel structure", steelTags));

    std::vector<std::string> dataSheet;
    for (std::size_t object = 0; object < objects.Count(); ++object) {
        const std::string type = attributeOf(object, "Type");
        if (type == "Vessel" || type == "Drum") {
            const core::Guid uid = objects.Uid(object);
            dataSheet.push_back(attributeOf(object, "Tag") + " " + type + " " +
                                attributeOf(object, "Service"));
            // Both zeros are positions in lists filled below: the single link to GA-100 and the
            // single document DS-100.
            out.LinkMapping.Mapping[uid].push_back(0);
            out.DocumentMapping.Mapping[uid].push_back(0);
        }
    }
    // A second page of notes, and links to the maker's web page and to a file, which the viewer refuses.
    out.Documents.push_back(
        Page("DS-100", "DS-100 Equipment data sheets", dataSheet,
             {"Notes on the data sheets", {"https://datasheets.example.com/ds-100", "file:///etc/passwd"}}));
    out.DocumentMapping.Drawings = {Entry("DS-100.pdf", "Data sheets", "DS-100 Equipment data sheets")};
    out.LinkMapping.Links.push_back(
        {"GA-100 Equipment", "drawings/GA-100.pdf", std::string(), SM::LinkSource::ModelLinks, std::nullopt});
    // Fields are separated by bars: file, condition, text and, on the second line only, a fourth.
    // The file is the path under which Write stores the document.
    out.LinksText =
        "Data/docs/DS-100.pdf|Type=Vessel|Vessel data sheet\n"
        "Data/docs/DS-100.pdf|Type=Drum|Drum data sheet|#3366CC\n";
    return out;
}

// File names come from the entries Build made, so each name must stay in step with the mapping
// that refers to it. PidElements is not among the files written here.
void SampleSheets::Write(const PackageWriter& writer) const {
    for (const SampleSheet& sheet : Sheets) {
        writer.WriteFile(
            "Data/sorviPids/" + sheet.FileName + ".svg",
            std::span(reinterpret_cast<const std::uint8_t*>(sheet.Svg.data()), sheet.Svg.size()));
    }
    for (const SampleDrawing& drawing : Drawings) {
        writer.WriteFile("Data/drawings/" + drawing.FileName + ".pdf", drawing.Pdf);
        // Of the drawings Build makes, only GA-100 has a companion.
        if (!drawing.Xml.empty()) {
            writer.WriteFile(
                "Data/drawings/" + drawing.FileName + ".xml",
                std::span(reinterpret_cast<const std::uint8_t*>(drawing.Xml.data()), drawing.Xml.size()));
        }
    }
    writer.WriteMessage("Data/sorviPidMapping.bytes", PidMapping);
    writer.WriteMessage("Data/drawingMapping.bytes", DrawingMapping);
    for (const SampleDrawing& document : Documents) {
        writer.WriteFile("Data/docs/" + document.FileName + ".pdf", document.Pdf);
    }
    // The indexes are made at this point from each page's Text, so a change to Drawings or
    // Documents before the call shows up in them.
    writer.WriteMessage("Data/drawings/searchIndex.bytes", Index(Drawings, "General arrangement"));
    writer.WriteMessage("Data/docs/searchIndex.bytes", Index(Documents, "Data sheets"));
    writer.WriteMessage("Data/pdfMapping.bytes", DocumentMapping);
    writer.WriteMessage("Data/linkMapping.bytes", LinkMapping);
    writer.WriteFile("Data/links.txt",
                     std::span(reinterpret_cast<const std::uint8_t*>(LinksText.data()), LinksText.size()));
}

}  // namespace qzr::testing
